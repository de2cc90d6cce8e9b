// TForm1, the analysis of the chosen files with its reports.
#include "ui/Unit1.h"

#include "core/analysis/AnalysisReport.h"
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/text/PluralForms.h"
#include "ui/NativePaths.h"
#include "ui_Unit1.h"

#include <QFileInfo>

#include <cmath>

// Synchronous: the window takes no input until the last report is written.
void TForm1::RunAnalysis() {
    if (FInputFiles.empty()) {
        ShowMessageDialog(QStringLiteral("Сначала выберите файлы"), QStringLiteral("Предупреждение"), true);
        return;
    }
    FUi->btnTest->setEnabled(false);
    ClearLog();
    ResetProgressBars(true);
    // total is taken once, so each file is reported in list order; done counts reports already
    // written, so with 3 files the bar shows 33, 67 and then 100 only after the last report.
    const auto total = qsizetype(FInputFiles.size());
    for (qsizetype done = 0; done < total;) {
        SetStatus(QStringLiteral("Анализ файла %1 из %2: ").arg(done + 1).arg(total) +
                  FileNameOf(FromPath(FInputFiles[std::size_t(done)].Path)));
        // SetStatus alone would not show the new text, because the loop runs without returning to
        // the event loop.
        FUi->lblStatus->repaint(); // the run lets no events through
        WriteAnalysisReport(FromPath(FInputFiles[std::size_t(done)].Path));
        ++done;
        // Halves go to the even neighbour.
        FUi->ProgressBar2->setValue(int(std::lrint(double(done) * 100.0 / double(total))));
    }
    // GetPluralForm picks one of the three word forms for the count.
    SetStatus(QStringLiteral("Анализ завершён: ") + QString::number(total) + QLatin1Char(' ') +
              QString::fromStdString(kvaderon::GetPluralForm(total, "файл", "файла", "файлов")));
    ResetProgressBars(false);
    FUi->btnTest->setEnabled(true);
}

void TForm1::WriteAnalysisReport(const QString& AFileName) {
    PrepareLog();
    // Each file is analysed in the precise mode, one analyzer per file over the form's file
    // system.
    const kvaderon::TBitDepthResult result =
        kvaderon::TTIFFBitDepthAnalyzer(*FFileSystem)
            .AnalyzeBitDepth(ToPath(AFileName), kvaderon::TAnalysisMode::amPrecise);
    // The log format is remembered before the report is inserted. It is restored only when the
    // analysis had no error, so after an error the format the report left stays for the following
    // text.
    const QTextCharFormat remembered = FLogFormat;
    InsertLogRuns(kvaderon::BuildAnalysisReport(FileNameOf(AFileName).toStdString(), result));
    if (result.Error.empty())
        FLogFormat = remembered;
    FUi->RichEdit1->setFocus();
    ScrollLogToCaret();
}
