// The batch run from the window: outcome lines, counters, progress and status, existing targets,
// interruption by the abort button and by Escape, the pure time, the result summary, closing the
// window mid-run, and files from the command line. Dialogs, shell, hook and clock are scripted.
#include "tests/ui/Form1Fixture.h"

#include "core/inversion/TiffInverterSingleThread.h"
#include "tests/support/RunLayouts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"

#include <QDialog>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTextDocument>

#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace kvaderon::test;
using enum kvaderon::TExistingFileAction;

// The three captions by which the tests find dialogs in Script->Questions. Captions() keeps the
// order in which dialogs were asked, so comparing it to a list also checks which dialog came
// first.
const QString FileExistsCaption = QStringLiteral("Файл уже существует");
const QString InterruptCaption = QStringLiteral("Прерывание процесса");
const QString ResultsCaption = QStringLiteral("Результаты обработки");

// Three samples per pixel with Photometric 2; every other field keeps TImageLayout's defaults. The
// negative and the expected positive both start from this layout, so the two files differ only in
// their samples.
TImageLayout NegativeLayout() {
    TImageLayout layout;
    layout.SamplesPerPixel = 3;
    layout.Photometric = 2;
    return layout;
}

// Every input made by Negative() gets these same bytes, so one PositiveBytes() serves as the
// expected output for every file in a run.
TBytes NegativeBytes() {
    return BuildImage(NegativeLayout()).Build();
}

// The same file with every sample inverted: what the positive must be, byte for byte.
TBytes PositiveBytes() {
    // Starts from the layout's samples as ImageSamples gives them, then flips each 16-bit sample
    // with bitwise not. For example, 0x0000 becomes 0xFFFF and 0x1234 becomes 0xEDCB.
    TImageLayout layout = NegativeLayout();
    layout.Samples = ImageSamples(layout);
    for (std::uint16_t& sample : layout.Samples)
        sample = std::uint16_t(~sample);
    return BuildImage(layout).Build();
}

// Three bytes that are not a TIFF. A target still equal to these bytes after a run was never
// replaced by a positive.
const TBytes OldTarget = {'o', 'l', 'd'};

class BatchRunTest : public Form1Test {
protected:
    // The base SetUp comes first, so WatchLog connects to the log of the form it creates. The in
    // and out folders exist before any test writes into them.
    void SetUp() override {
        Form1Test::SetUp();
        fs::create_directories(In);
        fs::create_directories(Out);
        WatchLog();
    }

    // Every log line ends with a line break, so the lines written are the blocks but one.
    void WatchLog() {
        // Form.get() is the connection's context, so the connection ends when a test replaces
        // Form; such tests must call WatchLog again. OnLogLine may be empty. Example: after the
        // first line the document holds that line plus the empty block after its break, which is 2
        // blocks, so the callback gets 1.
        QObject::connect(Log(), &QTextDocument::blockCountChanged, Form.get(), [this](int ABlocks) {
            if (OnLogLine && ABlocks > 1)
                OnLogLine(ABlocks - 1);
        });
    }

    // Writes a negative under In and returns its path, so a call can go straight into the list
    // passed to Choose.
    fs::path Negative(const std::string& AName) {
        WriteFile(In / AName, NegativeBytes());
        return In / AName;
    }
    // Eight bytes that are not a TIFF. Reading this file fails, and the run logs the failure as
    // that file's error line.
    fs::path Broken(const std::string& AName) {
        WriteFile(In / AName, {'n', 'o', 't', ' ', 't', 'i', 'f', 'f'});
        return In / AName;
    }
    // Puts the old bytes in Out under the input's own name; as these tests' runs show, that is the
    // target a file from In gets.
    void ExistingTarget(const std::string& AName) { WriteFile(Out / AName, OldTarget); }

    // Sets the inputs, the last open folder and the output folder, with a trailing separator, in
    // native form. UpdateButtons then brings btnInvert's enabled state in line with the chosen
    // files before Run clicks it.
    void Choose(const std::vector<fs::path>& AFiles) {
        QStringList files;
        for (const fs::path& file : AFiles)
            files.append(Native(file));
        Access().SetInputFiles(files);
        Access().LastOpenFolder() = Native(In) + QDir::separator();
        Access().OutputFolder() = Native(Out) + QDir::separator();
        Access().UpdateButtons();
    }

    // The tests read their results as soon as this returns, so the whole run, scripted dialogs
    // included, has ended by the time the click returns.
    void Run() { Control<QPushButton>("btnInvert")->click(); }

    // The log's lines without their times.
    QStringList LogLines() const {
        // Replaces a time standing between spaces, such as " 12:34:56 ", with a single space, so
        // lines compare equal whatever the clock said. SkipEmptyParts drops the empty piece left
        // after the final line break.
        static const QRegularExpression time(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d "));
        QStringList lines = Log()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& line : lines)
            line.replace(time, QStringLiteral(" "));
        return lines;
    }

    QStringList Captions() const { return Script->Captions(); }

    // Returns the first dialog with this caption. If none was asked it throws, so the test fails
    // on an exception rather than reading a reference that does not exist.
    const TDialogQuestion& Question(const QString& ACaption) const {
        for (const TDialogQuestion& question : Script->Questions)
            if (question.Caption == ACaption)
                return question;
        throw std::logic_error("no such question");
    }

    // Runs after every line the log gets, with the count of lines so far.
    std::function<void(int)> OnLogLine;
    // Dir must be declared before In and Out: members are initialized in declaration order, and
    // both paths are built from Dir.
    TTempDir Dir;
    fs::path In = Dir / "in";
    fs::path Out = Dir / "out";
};

// a.tif and c.tif are good negatives and b.tif cannot be read, so one run shows two positives, one
// error line and the counters, progress and buttons that go with them.
TEST_F(BatchRunTest, ThreeFilesWithTheSecondFailing) {
    Choose({Negative("a.tif"), Broken("b.tif"), Negative("c.tif")});
    QStringList progressAtLines;
    OnLogLine = [this, &progressAtLines](int) {
        progressAtLines.append(LabelText("lblStatus") + QStringLiteral(" @ ") +
                               QString::number(Control<QProgressBar>("ProgressBar2")->value()));
        // While the run goes on, only the cancel button is enabled and the Escape hook is
        // installed.
        EXPECT_TRUE(Control("btnCancel")->isEnabled());
        for (const char* idle : {"BitBtn1", "BitBtn2", "BitBtn5", "btnInvert", "btnTest"})
            EXPECT_FALSE(Control(idle)->isEnabled()) << idle;
        EXPECT_TRUE(Script->HookInstalled);
    };
    int progressAtResults = -1;
    // The result dialog appears only after the last file, so progress already stands at 100 when
    // it opens.
    Script->OnQuestion = [&](const TDialogQuestion&) {
        progressAtResults = Control<QProgressBar>("ProgressBar2")->value();
    };

    Run();

    // Runs the single-threaded inverter directly on b.tif to get its own error text, which the
    // window's line for b.tif must carry word for word. The assertion after it requires that the
    // call did throw.
    std::string brokenMessage;
    try {
        kvaderon::TTIFFInverterSingle(kvaderon::platform::SystemFileSystem())
            .InvertTIFF16Bit(In / "b.tif", Dir / "b.tif");
    } catch (const kvaderon::ETIFFError& error) {
        brokenMessage = error.what();
    }
    ASSERT_FALSE(brokenMessage.empty());
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("1. a.tif: ОК!"),
                                       QStringLiteral("2. b.tif: ") + QString::fromStdString(brokenMessage),
                                       QStringLiteral("3. c.tif: ОК!")}));
    EXPECT_EQ(progressAtLines, (QStringList{QStringLiteral("Файл 1 из 3 @ 0"), QStringLiteral("Файл 2 из 3 @ 33"),
                                            QStringLiteral("Файл 3 из 3 @ 66")}));
    EXPECT_EQ(progressAtResults, 100);
    EXPECT_EQ(ReadFile(Out / "a.tif"), PositiveBytes());
    EXPECT_EQ(ReadFile(Out / "c.tif"), PositiveBytes());
    EXPECT_EQ(ReadFile(In / "a.tif"), NegativeBytes()) << "the input is never changed";
    // Out holds exactly the two positives. A failed b.tif leaves neither a target nor a temporary
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 2)
        << "b.tif not written, no temporary file left";

    ASSERT_EQ(Captions(), QStringList{ResultsCaption});
    const TDialogQuestion& results = Script->Questions[0];
    EXPECT_TRUE(results.Text.startsWith(QStringLiteral("ОБРАБОТКА ЗАВЕРШЕНА С ОШИБКАМИ\n")));
    EXPECT_EQ(results.ButtonCaptions, (QStringList{QStringLiteral("Открыть папку"), QStringLiteral("Закрыть")}));
    EXPECT_EQ(results.ButtonIndices, (QList<int>{0, 2}));
    EXPECT_EQ(results.MainIcon, 3);
    // No target exists, so the result dialog is the only dialog, and the hook is already removed
    // when it opens.
    EXPECT_EQ(Script->HookInstalledAtQuestion, std::vector<bool>{false});

    EXPECT_EQ(LabelText("lblStatus"), QStringLiteral("Готово: обработаны 2, пропущено 0, ошибок 1 за <0,1 с"));
    EXPECT_FALSE(Control("btnCancel")->isEnabled());
    for (const char* idle : {"BitBtn1", "BitBtn2", "BitBtn5", "btnInvert", "btnTest"})
        EXPECT_TRUE(Control(idle)->isEnabled()) << idle;
    EXPECT_FALSE(Access().RunActive());
    // The processing state is reset once the run ends, so its total goes back to 0.
    EXPECT_EQ(Access().ProcessingState().TotalCount(), 0) << "reset after the run";
    auto* bar = Control<QProgressBar>("ProgressBar2");
    // The progress bar returns to 0 only some time after the run, so the test waits for it instead
    // of reading it once.
    EXPECT_TRUE(WaitUntil([bar] { return bar->value() == 0; }));
}

// Targets a.tif and b.tif exist, c.tif does not; the first dialog gets FirstAnswer, a second one
// (if asked) "skip this file".
TEST_F(BatchRunTest, AnswersToAnExistingTarget) {
    // Dialogs is the number of file-exists dialogs. AReplaced says whether a.tif holds the
    // positive, and CWritten whether c.tif was written.
    struct TCase {
        int FirstAnswer;
        int Dialogs;
        QStringList Lines;
        QString Status;
        bool AReplaced;
        bool CWritten;
    };
    const QString ok = QStringLiteral("3. c.tif: ОК!");
    const QString overwriteAll = QStringLiteral(": OK! (режим «перезаписать все»)");
    const QString skipAll = QStringLiteral(": Пропущен пользователем (режим «пропустить все»)");
    const QString skipB = QStringLiteral("2. b.tif: Пропущен пользователем");
    // Overwrite or skip answers only for a.tif, so b.tif asks again and gets efaSkip. The "all"
    // answers settle b.tif without a second dialog. Abort and the close box end the run before any
    // file, so all 3 count as not processed. Example: efaOverwrite gives a written, b skipped and
    // c written, which is 2 processed and 1 skipped.
    for (const TCase& test : {
             TCase{efaOverwrite,
                   2,
                   {QStringLiteral("1. a.tif: OK! (Перезаписан)"), skipB, ok},
                   QStringLiteral("Готово: обработаны 2, пропущен 1 за <0,1 с"),
                   true,
                   true},
             TCase{efaSkip,
                   2,
                   {QStringLiteral("1. a.tif: Пропущен пользователем"), skipB, ok},
                   QStringLiteral("Готово: обработан 1, пропущены 2 за <0,1 с"),
                   false,
                   true},
             TCase{efaOverwriteAll,
                   1,
                   {QStringLiteral("1. a.tif") + overwriteAll, QStringLiteral("2. b.tif") + overwriteAll, ok},
                   QStringLiteral("Готово: обработаны 3 файла за <0,1 с"),
                   true,
                   true},
             TCase{efaSkipAll,
                   1,
                   {QStringLiteral("1. a.tif") + skipAll, QStringLiteral("2. b.tif") + skipAll, ok},
                   QStringLiteral("Готово: обработан 1, пропущены 2 за <0,1 с"),
                   false,
                   true},
             TCase{efaAbort,
                   1,
                   {QStringLiteral("Обработка прервана: не обработано 3 файла")},
                   QStringLiteral("Прервано: обработано 0, не обработано 3 за <0,1 с"),
                   false,
                   false},
             TCase{CloseBoxAnswer,
                   1,
                   {QStringLiteral("Обработка прервана: не обработано 3 файла")},
                   QStringLiteral("Прервано: обработано 0, не обработано 3 за <0,1 с"),
                   false,
                   false},
         }) {
        SCOPED_TRACE(test.FirstAnswer);
        // Out is emptied for each case; otherwise positives from the previous case would become
        // existing targets.
        fs::remove_all(Out);
        fs::create_directories(Out);
        ExistingTarget("a.tif");
        ExistingTarget("b.tif");
        Choose({Negative("a.tif"), Negative("b.tif"), Negative("c.tif")});
        Script->Questions.clear();
        Script->HookInstalledAtQuestion.clear();
        // Answers are consumed in order: the first goes to a.tif's dialog, efaSkip to b.tif's
        // dialog if one is asked, and CloseAnswer to the result dialog.
        Script->Answers = {test.FirstAnswer, efaSkip, CloseAnswer};

        Run();

        // Only file-exists dialogs and then the result dialog appear. Even abort and the close box
        // end the run without an interruption dialog.
        QStringList expectedCaptions(test.Dialogs, FileExistsCaption);
        expectedCaptions.append(ResultsCaption);
        EXPECT_EQ(Captions(), expectedCaptions) << "no interruption dialog";
        EXPECT_EQ(LogLines(), test.Lines);
        EXPECT_EQ(LabelText("lblStatus"), test.Status);
        EXPECT_EQ(ReadFile(Out / "a.tif"), test.AReplaced ? PositiveBytes() : OldTarget);
        EXPECT_EQ(fs::exists(Out / "c.tif"), test.CWritten);
        // The file-exists dialog runs with the hook installed, unlike the result dialog.
        EXPECT_EQ(Script->HookInstalledAtQuestion.front(), true);

        const TDialogQuestion& exists = Script->Questions.front();
        // The dialog names the file and the destination folder, with its trailing separator,
        // followed by a prompt line.
        EXPECT_EQ(exists.Text, QStringLiteral("Имя файла: a.tif\nПапка: ") + Native(Out) + QDir::separator() +
                                   QStringLiteral("\n\nВыберите действие:"));
        EXPECT_EQ(exists.ButtonCaptions,
                  (QStringList{QStringLiteral("Перезаписать этот файл"), QStringLiteral("Пропустить этот файл"),
                               QStringLiteral("Перезаписать ВСЕ файлы"), QStringLiteral("Пропустить ВСЕ файлы"),
                               QStringLiteral("Прервать обработку")}));
        EXPECT_EQ(exists.ButtonIndices, (QList<int>{0, 1, 3, 4, 5}));
        EXPECT_EQ(exists.MainIcon, 4);
    }
}

// Every way a run of a.tif, b.tif, c.tif can end, with what the result dialog, the log, the status
// and the progress bar say. A run that ended before the list's end says so whatever its counters.
TEST_F(BatchRunTest, EveryEndingOfARunIsReportedAsItHappened) {
    // Answers feed the dialogs in the order they open. An empty Results means the run must end
    // with no result dialog at all.
    struct TEnding {
        const char* Name;
        bool BExists; // b.tif's target exists: the file-exists dialog comes up for it
        std::deque<int> Answers;
        // What happens while the run goes on: at a log line, or while a dialog is open.
        std::function<void(int)> AtLine;
        std::function<void(const TDialogQuestion&)> AtQuestion;
        QString Results; // the result dialog's text; empty when none is shown
        QStringList Lines;
        QString Status;
        int Progress;
    };
    const QString ok = QStringLiteral("1. a.tif: ОК!");
    const QString stopped1 = QStringLiteral("Обработка прервана: не обработано 1 файл");
    const QString stopped2 = QStringLiteral("Обработка прервана: не обработано 2 файла");
    const QString oneDoneTwoLeft =
        QStringLiteral("ОБРАБОТКА ПРЕРВАНА\n\nСТАТИСТИКА:\n✓ Обработано:     1 файл\n"
                       "↷ Пропущено:      0 файлов\n✗ С ошибками:     0 файлов\n"
                       "⏹ Не обработано:  2 файла\n▶ Время:          <0,1 с");
    const QString oneDoneTwoLeftStatus = QStringLiteral("Прервано: обработан 1, не обработано 2 за <0,1 с");
    const QString oneSkippedOneLeft =
        QStringLiteral("ОБРАБОТКА ПРЕРВАНА\n\nСТАТИСТИКА:\n✓ Обработано:     1 файл\n"
                       "↷ Пропущено:      1 файл\n✗ С ошибками:     0 файлов\n"
                       "⏹ Не обработано:  1 файл\n▶ Время:          <0,1 с");
    const QString oneSkippedOneLeftStatus =
        QStringLiteral("Прервано: обработан 1, пропущен 1, не обработано 1 за <0,1 с");
    const QString skipAllLine = QStringLiteral("2. b.tif: Пропущен пользователем (режим «пропустить все»)");
    // Clicks cancel after the first line, that is between a.tif and b.tif, so the interruption
    // dialog names b.tif and two files remain.
    const auto abortAfterLine1 = [this](int ALine) {
        if (ALine == 1)
            Control<QPushButton>("btnCancel")->click();
    };
    // Escape is pressed inside the file-exists dialog. That dialog still takes its queued answer
    // (skip all), and the interruption dialog follows. With EndRunAnswer the run stops before
    // c.tif: 1 done, 1 skipped, 1 left, progress 66.
    const auto escapeInExists = [this](const TDialogQuestion& AQuestion) {
        if (AQuestion.Caption == FileExistsCaption)
            Script->PressEscape();
    };
    const std::vector<TEnding> endings{
        {"the list's end",
         false,
         {},
         {},
         {},
         QStringLiteral("ОБРАБОТКА УСПЕШНО ЗАВЕРШЕНА!\n\nСТАТИСТИКА:\n✓ Обработано:     3 файла\n"
                        "▶ Время:          <0,1 с"),
         {ok, QStringLiteral("2. b.tif: ОК!"), QStringLiteral("3. c.tif: ОК!")},
         QStringLiteral("Готово: обработаны 3 файла за <0,1 с"),
         100},
        {"interruption dialog: end",
         false,
         {EndRunAnswer},
         abortAfterLine1,
         {},
         oneDoneTwoLeft,
         {ok, stopped2},
         oneDoneTwoLeftStatus,
         33},
        {"interruption dialog: close box",
         false,
         {CloseBoxAnswer},
         abortAfterLine1,
         {},
         oneDoneTwoLeft,
         {ok, stopped2},
         oneDoneTwoLeftStatus,
         33},
        {"file-exists dialog: abort",
         true,
         {efaAbort},
         {},
         {},
         oneDoneTwoLeft,
         {ok, stopped2},
         oneDoneTwoLeftStatus,
         33},
        {"file-exists dialog: close box",
         true,
         {CloseBoxAnswer},
         {},
         {},
         oneDoneTwoLeft,
         {ok, stopped2},
         oneDoneTwoLeftStatus,
         33},
        {"Escape in the file-exists dialog, skip all, end",
         true,
         {efaSkipAll, EndRunAnswer},
         {},
         escapeInExists,
         oneSkippedOneLeft,
         {ok, skipAllLine, stopped1},
         oneSkippedOneLeftStatus,
         66},
        {"Escape in the file-exists dialog, skip all, continue",
         true,
         {efaSkipAll, ContinueRunAnswer},
         {},
         escapeInExists,
         QStringLiteral("ОБРАБОТКА ЗАВЕРШЕНА\n\nСТАТИСТИКА:\n✓ Обработано:     2 файла\n"
                        "↷ Пропущено:      1 файл\n▶ Время:          <0,1 с"),
         {ok, skipAllLine, QStringLiteral("3. c.tif: ОК!")},
         QStringLiteral("Готово: обработаны 2, пропущен 1 за <0,1 с"),
         100},
        {"window closed in the file-exists dialog, skip",
         true,
         {efaSkip},
         {},
         [this](const TDialogQuestion&) { Form->close(); },
         {},
         {ok, QStringLiteral("2. b.tif: Пропущен пользователем"), stopped1},
         oneSkippedOneLeftStatus,
         66},
        {"unexpected failure",
         true,
         {},
         {},
         [](const TDialogQuestion& AQuestion) {
             // The exception thrown from inside the dialog becomes b.tif's error line ("сбой").
             // The run then stops with c.tif not processed, and the result text counts one file
             // with errors.
             if (AQuestion.Caption == FileExistsCaption)
                 throw std::runtime_error("сбой");
         },
         QStringLiteral("ОБРАБОТКА ПРЕРВАНА\n\nСТАТИСТИКА:\n✓ Обработано:     1 файл\n"
                        "↷ Пропущено:      0 файлов\n✗ С ошибками:     1 файл\n"
                        "⏹ Не обработано:  1 файл\n⏰ Время:          <0,1 с"),
         {ok, QStringLiteral("2. b.tif: сбой"), stopped1},
         QStringLiteral("Прервано: обработан 1, пропущено 0, ошибок 1, не обработано 1 за <0,1 с"),
         66},
    };
    // Each ending gets a fresh script and form, since one ending closes the window. WatchLog runs
    // again because the old connection ended with the old form.
    for (const TEnding& ending : endings) {
        SCOPED_TRACE(ending.Name);
        Script = std::make_shared<TScript>();
        Form = MakeForm();
        WatchLog();
        fs::remove_all(Out);
        fs::create_directories(Out);
        if (ending.BExists)
            ExistingTarget("b.tif");
        Choose({Negative("a.tif"), Negative("b.tif"), Negative("c.tif")});
        Script->Answers = ending.Answers;
        OnLogLine = ending.AtLine;
        Script->OnQuestion = ending.AtQuestion;

        Run();

        // The result dialog must appear exactly when Results is not empty; closing the window
        // during the file-exists dialog shows none.
        EXPECT_EQ(Captions().contains(ResultsCaption), !ending.Results.isEmpty());
        if (!ending.Results.isEmpty()) {
            EXPECT_EQ(Question(ResultsCaption).Text, ending.Results);
        }
        EXPECT_EQ(LogLines(), ending.Lines);
        EXPECT_EQ(LabelText("lblStatus"), ending.Status);
        EXPECT_EQ(Control<QProgressBar>("ProgressBar2")->value(), ending.Progress);
        // c.tif is the last file, so it exists exactly when progress reached 100.
        EXPECT_EQ(fs::exists(Out / "c.tif"), ending.Progress == 100) << "c.tif is attempted only at the end";
    }
}

// The help button in the middle of a run opens the help window; the log keeps every line and the
// run goes on to its end.
TEST_F(BatchRunTest, HelpDuringARunLeavesTheLogAndTheRunAlone) {
    Choose({Negative("a.tif"), Negative("b.tif"), Negative("c.tif")});
    // Pressing the help button after the first line opens the help window while the run still has
    // two files to do.
    OnLogLine = [this](int ALine) {
        if (ALine == 1)
            Control<QToolButton>("SpeedButton1")->click();
    };
    Run();
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("1. a.tif: ОК!"), QStringLiteral("2. b.tif: ОК!"),
                                       QStringLiteral("3. c.tif: ОК!")}));
    // The help window is a child of the form and is still visible after the run and its result
    // dialog.
    auto* help = Form->findChild<QDialog*>(QStringLiteral("HelpWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(Question(ResultsCaption).Text.startsWith(QStringLiteral("ОБРАБОТКА УСПЕШНО ЗАВЕРШЕНА!\n")));
}

// b.tif cannot be read, yet its target exists and is overwritten: the decision line comes first,
// then an error line under the same number, and the old bytes stay because no positive was ever
// written.
TEST_F(BatchRunTest, AnOverwrittenTargetThatFailsShowsTheDecisionAndTheError) {
    ExistingTarget("b.tif");
    Choose({Broken("b.tif")});
    Script->Answers = {efaOverwrite};
    Run();
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("1. b.tif: OK! (Перезаписан)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1. b.tif: "))) << lines[1].toStdString();
    EXPECT_EQ(ReadFile(Out / "b.tif"), OldTarget);
}

// Escape while a dialog is open. Only the file-exists dialog runs with the hook installed.
TEST_F(BatchRunTest, EscapeWhileADialogIsOpen) {
    struct TCase {
        const char* Name;
        bool BExists;
        QString EscapeIn;
        std::deque<int> Answers;
        QStringList Captions;
        QStringList Lines;
        QString Status;
    };
    // Escape in the file-exists dialog leads on to the interruption dialog before the result
    // dialog.
    const QStringList existsInterruptResults{FileExistsCaption, InterruptCaption, ResultsCaption};
    // With the hook installed (the file-exists dialog), Escape requests a stop but the dialog
    // still applies its answer, so the file is written or skipped before the interruption. In the
    // interruption and result dialogs the hook is not installed, so Escape changes nothing and the
    // run ends normally.
    for (const TCase& test : {
             TCase{"first button: written, then the interruption",
                   true,
                   FileExistsCaption,
                   {efaOverwrite, EndRunAnswer},
                   existsInterruptResults,
                   {QStringLiteral("1. b.tif: OK! (Перезаписан)"),
                    QStringLiteral("Обработка прервана: не обработано 1 файл")},
                   QStringLiteral("Прервано: обработан 1, не обработано 1 за <0,1 с")},
             TCase{"second button: skip counted, then the interruption",
                   true,
                   FileExistsCaption,
                   {efaSkip},
                   existsInterruptResults,
                   {QStringLiteral("1. b.tif: Пропущен пользователем"),
                    QStringLiteral("Обработка прервана: не обработано 1 файл")},
                   QStringLiteral("Прервано: обработано 0, пропущен 1, не обработано 1 за <0,1 с")},
             TCase{"interruption dialog: no effect",
                   false,
                   InterruptCaption,
                   {ContinueRunAnswer},
                   {InterruptCaption, ResultsCaption},
                   {QStringLiteral("1. b.tif: ОК!"), QStringLiteral("2. c.tif: ОК!")},
                   QStringLiteral("Готово: обработаны 2 файла за <0,1 с")},
             TCase{"result dialog: no effect",
                   false,
                   ResultsCaption,
                   {CloseAnswer},
                   {ResultsCaption},
                   {QStringLiteral("1. b.tif: ОК!"), QStringLiteral("2. c.tif: ОК!")},
                   QStringLiteral("Готово: обработаны 2 файла за <0,1 с")},
         }) {
        SCOPED_TRACE(test.Name);
        fs::remove_all(Out);
        fs::create_directories(Out);
        if (test.BExists)
            ExistingTarget("b.tif");
        Choose({Negative("b.tif"), Negative("c.tif")});
        Script->Questions.clear();
        Script->Answers = test.Answers;
        // The interruption dialog is reached through the abort button after the first line.
        OnLogLine = [this, &test](int ALine) {
            if (test.EscapeIn == InterruptCaption && ALine == 1)
                Control<QPushButton>("btnCancel")->click();
        };
        Script->OnQuestion = [this, &test](const TDialogQuestion& AQuestion) {
            if (AQuestion.Caption != test.EscapeIn)
                return;
            const QString statusBefore = LabelText("lblStatus");
            Script->PressEscape();
            // The outcome of Escape depends on whether the hook is installed at that moment.
            // Installed: the stop is requested, cancel is disabled and the status says so. Not
            // installed: the status keeps its text.
            if (Script->HookInstalled) {
                EXPECT_TRUE(Access().CancelRequested());
                EXPECT_FALSE(Control("btnCancel")->isEnabled());
                EXPECT_EQ(LabelText("lblStatus"), QStringLiteral("Обнаружено нажатие Escape..."));
            } else {
                EXPECT_EQ(LabelText("lblStatus"), statusBefore);
            }
        };

        Run();

        EXPECT_EQ(Captions(), test.Captions);
        EXPECT_EQ(LogLines(), test.Lines);
        EXPECT_EQ(LabelText("lblStatus"), test.Status);
        // However the run ended, the hook is removed at its end.
        EXPECT_FALSE(Script->HookInstalled) << "removed after the run";
    }
}

TEST_F(BatchRunTest, InterruptionBetweenFilesThenContinueOrEnd) {
    // Continuing resumes at b.tif. Ending and the close box both stop with 3 files left.
    for (const int answer : {ContinueRunAnswer, EndRunAnswer, CloseBoxAnswer}) {
        SCOPED_TRACE(answer);
        fs::remove_all(Out);
        fs::create_directories(Out);
        Choose({Negative("a.tif"), Negative("b.tif"), Negative("c.tif"), Negative("d.tif")});
        Script->Questions.clear();
        Script->Answers = {answer};
        // After a resume the hook count rises by 2: once when the run starts and once when it
        // resumes.
        const int installsBefore = Script->HookInstallCount;
        bool cancelEnabledAfterResume = false;
        OnLogLine = [this, &cancelEnabledAfterResume](int ALine) {
            // Both requests arrive before b.tif starts, yet the captions assertion below allows
            // only one interruption dialog.
            if (ALine == 1) { // two requests between two files: one dialog
                Control<QPushButton>("btnCancel")->click();
                Script->PressEscape();
                EXPECT_EQ(LabelText("lblStatus"), QStringLiteral("Обнаружено нажатие Escape..."));
            }
            if (ALine == 2)
                cancelEnabledAfterResume = Control("btnCancel")->isEnabled();
        };

        Run();

        const QStringList captions = Captions();
        ASSERT_EQ(captions, (QStringList{InterruptCaption, ResultsCaption}));
        // The dialog names b.tif, the file the run stopped before, and counts only a.tif as
        // processed.
        EXPECT_EQ(Script->Questions[0].Text, QStringLiteral("Обработка прервана на файле: b.tif\n\nСТАТИСТИКА:\n"
                                                            "✓ Обработано:     1 файл\n"
                                                            "↷ Пропущено:      0 файлов\n"
                                                            "✗ С ошибками:     0 файлов\n"
                                                            "▶ Время:          <0,1 с"));
        EXPECT_EQ(Script->Questions[0].ButtonCaptions,
                  (QStringList{QStringLiteral("Завершить обработку"), QStringLiteral("Продолжить с этого файла")}));
        EXPECT_EQ(Script->Questions[0].ButtonIndices, (QList<int>{0, 2}));
        EXPECT_EQ(Script->Questions[0].MainIcon, 4);
        EXPECT_EQ(Script->HookInstalledAtQuestion.back(), false);
        if (answer == ContinueRunAnswer) {
            EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("1. a.tif: ОК!"), QStringLiteral("2. b.tif: ОК!"),
                                               QStringLiteral("3. c.tif: ОК!"), QStringLiteral("4. d.tif: ОК!")}));
            EXPECT_TRUE(cancelEnabledAfterResume);
            EXPECT_EQ(Script->HookInstallCount, installsBefore + 2) << "installed again on resuming";
        } else {
            EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("1. a.tif: ОК!"),
                                               QStringLiteral("Обработка прервана: не обработано 3 файла")}));
            EXPECT_FALSE(fs::exists(Out / "b.tif"));
            EXPECT_EQ(LabelText("lblStatus"), QStringLiteral("Прервано: обработан 1, не обработано 3 за <0,1 с"));
        }
    }
}

TEST_F(BatchRunTest, InterruptionTextNamesTheConflictMode) {
    for (const auto& [answer, modeLine] :
         {std::pair{efaOverwriteAll, QStringLiteral("\n\nТекущий режим: ПЕРЕЗАПИСАТЬ ВСЕ")},
          std::pair{efaSkipAll, QStringLiteral("\n\nТекущий режим: ПРОПУСТИТЬ ВСЕ")}}) {
        fs::remove_all(Out);
        fs::create_directories(Out);
        ExistingTarget("a.tif");
        Choose({Negative("a.tif"), Negative("b.tif"), Negative("c.tif")});
        Script->Questions.clear();
        // The first answer goes to a.tif's file-exists dialog and EndRunAnswer to the interruption
        // dialog.
        Script->Answers = {answer, EndRunAnswer};
        OnLogLine = [this](int ALine) {
            if (ALine == 2)
                Control<QPushButton>("btnCancel")->click();
        };
        Run();
        ASSERT_EQ(Captions(), (QStringList{FileExistsCaption, InterruptCaption, ResultsCaption}));
        EXPECT_TRUE(Script->Questions[1].Text.endsWith(modeLine)) << answer;
    }
}

// A cancel after the second of two lines finds no file left, so no interruption dialog comes and
// both lines stay.
TEST_F(BatchRunTest, AnAbortDuringTheLastFileHasNoEffect) {
    Choose({Negative("a.tif"), Negative("b.tif")});
    OnLogLine = [this](int ALine) {
        if (ALine == 2)
            Control<QPushButton>("btnCancel")->click();
    };
    Run();
    EXPECT_EQ(Captions(), QStringList{ResultsCaption});
    EXPECT_EQ(LogLines().size(), 2);
}

// Each pass past the first advances the clock by a second; every dialog, the settings dialog
// opened during the run included, takes an hour.
TEST_F(BatchRunTest, PureTimeLeavesOutTheTimeInDialogs) {
    // a.tif's existing target brings a file-exists dialog, and the cancel click and the settings
    // button bring two more waits. Three hour-long dialogs plus the settings dialog are left out,
    // so the pure time comes out as 2,0 s rather than hours.
    ExistingTarget("a.tif");
    Choose({Negative("a.tif"), Negative("b.tif"), Negative("c.tif")});
    QObject::connect(Control<QProgressBar>("ProgressBar2"), &QProgressBar::valueChanged, Form.get(),
                     [this](int) { Script->Clock += 1000; });
    Script->OnQuestion = [this](const TDialogQuestion&) { Script->Clock += 3'600'000; };
    Script->OnEditSettings = [this] { Script->Clock += 3'600'000; };
    // The answers go, in order, to the file-exists, the interruption and the result dialog.
    Script->Answers = {efaOverwrite, ContinueRunAnswer, CloseAnswer};
    OnLogLine = [this](int ALine) {
        if (ALine == 1)
            Control<QPushButton>("btnCancel")->click();
        if (ALine == 2)
            Control<QToolButton>("SpeedButton2")->click();
    };
    Run();
    ASSERT_EQ(Captions(), (QStringList{FileExistsCaption, InterruptCaption, ResultsCaption}));
    EXPECT_TRUE(Script->Questions[2].Text.endsWith(QStringLiteral("▶ Время:          2,0 с")));
    EXPECT_EQ(LabelText("lblStatus"), QStringLiteral("Готово: обработаны 3 файла за 2,0 с"));
    EXPECT_EQ(Script->EditedSettings.size(), 1u);
}

TEST_F(BatchRunTest, ResultSummaryVariantsAndTheDestinationFolder) {
    struct TCase {
        bool Skip;
        bool Fail;
        int Answer;
        bool ShellSucceeds;
        QString Heading;
        QStringList Opened;
        bool ErrorShown;
    };
    // When the shell is asked to open the destination, it gets the native folder with a trailing
    // separator.
    const QString folder = Native(Out) + QDir::separator();
    for (const TCase& test : {
             TCase{
                 false, false, OpenFolderAnswer, true, QStringLiteral("ОБРАБОТКА УСПЕШНО ЗАВЕРШЕНА!"), {folder}, false},
             TCase{true, false, CloseAnswer, true, QStringLiteral("ОБРАБОТКА ЗАВЕРШЕНА"), {}, false},
             TCase{false, true, CloseBoxAnswer, true, QStringLiteral("ОБРАБОТКА ЗАВЕРШЕНА С ОШИБКАМИ"), {}, false},
             TCase{
                 false, false, OpenFolderAnswer, false, QStringLiteral("ОБРАБОТКА УСПЕШНО ЗАВЕРШЕНА!"), {folder}, true},
         }) {
        SCOPED_TRACE(test.Heading.toStdString());
        fs::remove_all(Out);
        fs::create_directories(Out);
        std::vector<fs::path> files{Negative("a.tif")};
        if (test.Skip) {
            ExistingTarget("b.tif");
            files.push_back(Negative("b.tif"));
        }
        if (test.Fail)
            files.push_back(Broken("x.tif"));
        Choose(files);
        Script->Questions.clear();
        Script->OpenedFolders.clear();
        Script->OpenFolderSucceeds = test.ShellSucceeds;
        // In the skip case b.tif's file-exists dialog takes efaSkip first, and the case's answer
        // then goes to the result dialog.
        Script->Answers = test.Skip ? std::deque<int>{efaSkip, test.Answer} : std::deque<int>{test.Answer};

        Run();

        EXPECT_TRUE(Question(ResultsCaption).Text.startsWith(test.Heading + QLatin1Char('\n')));
        EXPECT_EQ(Script->OpenedFolders, test.Opened);
        // The error dialog appears only when the shell fails to open the folder, and its text
        // names that folder.
        EXPECT_EQ(Captions().contains(QStringLiteral("Ошибка")), test.ErrorShown);
        if (test.ErrorShown) {
            EXPECT_EQ(Question(QStringLiteral("Ошибка")).Text, QStringLiteral("Не удалось открыть папку: ") + folder);
        }
    }
}

TEST_F(BatchRunTest, StartChecksAndACreatedDestination) {
    Access().OutputFolder() = Native(Out);
    // With no files chosen UpdateButtons would disable the button, so it is enabled by hand to
    // reach the "choose files first" warning.
    Control<QPushButton>("btnInvert")->setEnabled(true);
    Run();
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("Предупреждение")});
    EXPECT_EQ(Script->Questions[0].Text, QStringLiteral("Сначала выберите файлы"));

    // plain-file is a regular file, so no folder can be made beneath it. The run is refused with
    // an error dialog and logs nothing.
    WriteFile(Dir / "plain-file", {'x'});
    Choose({Negative("a.tif")});
    Access().OutputFolder() = Native(Dir / "plain-file" / "sub");
    Run();
    EXPECT_EQ(Script->Questions.back().Text, QStringLiteral("Неверная папка для сохранения"));
    EXPECT_EQ(Script->Questions.back().Caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(LogLines().isEmpty()) << "nothing ran";

    // A destination that does not exist, nested two levels deep, is created and receives the
    // positive.
    Access().OutputFolder() = Native(Dir / "new" / "nested");
    Run();
    EXPECT_EQ(ReadFile(Dir / "new" / "nested" / "a.tif"), PositiveBytes());
}

// The naming rule is decided per file: a file lying in the destination (however the folder is
// spelled) gets prefix and postfix, a file from elsewhere keeps its name, in one run. No target
// exists, so no dialog comes up.
TEST_F(BatchRunTest, TargetNamesFollowEachFilesOwnFolder) {
    const QString sep = QDir::separator();
    // Four spellings of the same out folder: with and without a trailing separator, through "..",
    // and ending in ".".
    for (const QString& destination : QStringList{Native(Out) + sep, Native(Out), Native(Out / ".." / "out") + sep,
                                                  Native(In / ".." / "out" / ".")}) {
        SCOPED_TRACE(destination.toStdString());
        fs::remove_all(Out);
        fs::create_directories(Out);
        // c.tiff already lies in the destination, so its target takes the settings' prefix and the
        // "_pos" postfix and becomes "! c_pos.tif"; a.tif comes from elsewhere and keeps its name.
        WriteFile(Out / "c.tiff", NegativeBytes());
        Choose({Negative("a.tif"), Out / "c.tiff"});
        Access().OutputFolder() = destination;
        Access().Settings().Postfix = "_pos";
        Script->Questions.clear();
        Run();
        EXPECT_EQ(Captions(), QStringList{ResultsCaption});
        EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("1. a.tif: ОК!"), QStringLiteral("2. ! c_pos.tif: ОК!")}));
        EXPECT_EQ(ReadFile(Out / "a.tif"), PositiveBytes());
        EXPECT_EQ(ReadFile(Out / "! c_pos.tif"), PositiveBytes());
    }
}

// Two rolls dropped on the window, each restarting its frame numbers: each frame gets a positive of
// its own under its roll's name, and no dialog comes up.
TEST_F(BatchRunTest, TwoRollsWithTheSameFrameNamesKeepEveryFrame) {
    // roll[4] is the digit after "Roll", so the two frames get layouts 1 and 2 and their positives
    // can be told apart.
    for (const char* roll : {"Roll1", "Roll2"}) {
        fs::create_directories(In / roll);
        WriteFile(In / roll / "scan0001.tif", LayoutNegative(roll[4] == '1' ? 1 : 2));
    }
    // Folders are handed in as a drop, and each frame's target keeps its roll's folder name under
    // Out.
    Form->OpenFiles({Native(In / "Roll1"), Native(In / "Roll2")});
    Access().OutputFolder() = Native(Out) + QDir::separator();
    Access().UpdateButtons();
    Run();
    EXPECT_EQ(Captions(), QStringList{ResultsCaption});
    EXPECT_EQ(LogLines(),
              (QStringList{QStringLiteral("1. scan0001.tif: ОК!"), QStringLiteral("2. scan0001.tif: ОК!")}));
    EXPECT_EQ(ReadFile(Out / "Roll1" / "scan0001.tif"), LayoutPositive(1));
    EXPECT_EQ(ReadFile(Out / "Roll2" / "scan0001.tif"), LayoutPositive(2));
}

// With the setting on, every positive is read back and checked before it takes its name, and its
// line says so; an overwritten file's decision line comes first, as without the check.
TEST_F(BatchRunTest, WithVerifyOnEachWrittenPositiveIsCheckedAndSaysSo) {
    ExistingTarget("a.tif");
    Choose({Negative("a.tif"), Negative("b.tif")});
    // With verify on, each line for a written positive gains a "checked" note. a.tif's overwrite
    // decision line still comes before it, under the same number.
    Access().Settings().VerifyAfterWrite = true;
    Script->Answers = {efaOverwrite};
    Run();
    EXPECT_EQ(LogLines(),
              (QStringList{QStringLiteral("1. a.tif: OK! (Перезаписан)"), QStringLiteral("1. a.tif: ОК! (проверено)"),
                           QStringLiteral("2. b.tif: ОК! (проверено)")}));
    EXPECT_EQ(ReadFile(Out / "a.tif"), PositiveBytes());
    EXPECT_EQ(ReadFile(Out / "b.tif"), PositiveBytes());
}

// A target that is the input itself, under its own name (empty prefix and postfix) or through a
// hard link, is refused as that file's error and never offered for overwriting.
TEST_F(BatchRunTest, ATargetThatIsTheInputItselfIsRefusedWithoutTheFileExistsDialog) {
    // c.tif in Out is chosen as its own target through an empty prefix and postfix, and Out/a.tif
    // is a hard link to In/a.tif. Both are the input itself under another or the same path.
    WriteFile(Out / "c.tif", NegativeBytes());
    const fs::path linked = Negative("a.tif");
    fs::create_hard_link(linked, Out / "a.tif");
    Choose({Out / "c.tif", linked});
    Access().Settings().Prefix = "";
    Access().Settings().Postfix = "";
    // Two overwrite answers are queued, but the captions show that no file-exists dialog takes
    // them.
    Script->Answers = {efaOverwrite, efaOverwrite};
    Run();
    EXPECT_EQ(Captions(), QStringList{ResultsCaption});
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString prefix =
            QString::number(i + 1) + (i == 0 ? QStringLiteral(". c.tif: ") : QStringLiteral(". a.tif: "));
        EXPECT_TRUE(lines[i].startsWith(prefix) && lines[i].contains(QStringLiteral("один и тот же файл")))
            << lines[i].toStdString();
    }
    // Both inputs are unchanged, since each was refused instead of overwritten.
    EXPECT_EQ(ReadFile(Out / "c.tif"), NegativeBytes());
    EXPECT_EQ(ReadFile(In / "a.tif"), NegativeBytes());
    EXPECT_TRUE(Question(ResultsCaption).Text.startsWith(QStringLiteral("ОБРАБОТКА ЗАВЕРШЕНА С ОШИБКАМИ\n")));
}

TEST_F(BatchRunTest, ClosingTheWindowMidRunEndsTheRunThenCloses) {
    const fs::path settingsFile = Dir / "kvaderon.ini";
    // The form gets its own settings file, so saving it on close can be observed.
    Form = MakeForm(settingsFile);
    ExistingTarget("a.tif");
    Choose({Negative("a.tif"), Negative("b.tif")});
    Script->Answers = {100};
    // The window is closed while a.tif's file-exists dialog is open. The run still finishes a.tif,
    // then stops before b.tif. Settings are written only after the run, so the file does not exist
    // yet.
    Script->OnQuestion = [this, &settingsFile](const TDialogQuestion&) {
        Form->close();
        EXPECT_FALSE(fs::exists(settingsFile)) << "nothing is freed while the run goes on";
    };
    Run();
    EXPECT_EQ(Captions(), QStringList{FileExistsCaption}) << "no interruption, no results";
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("1. a.tif: OK! (Перезаписан)"),
                                       QStringLiteral("Обработка прервана: не обработано 1 файл")}));
    EXPECT_EQ(ReadFile(Out / "a.tif"), PositiveBytes());
    EXPECT_FALSE(fs::exists(Out / "b.tif"));
    // The settings appear only after the run has ended, so the test waits for the file.
    EXPECT_TRUE(WaitUntil([&settingsFile] { return fs::exists(settingsFile); }));
    EXPECT_FALSE(Script->HookInstalled);
    // Out holds only a.tif's positive, with no temporary file from the closed run.
    EXPECT_EQ(std::distance(fs::directory_iterator(Out), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(BatchRunTest, AnUnexpectedFailureEndsTheRunAndRestoresTheWindow) {
    ExistingTarget("a.tif");
    Choose({Negative("a.tif"), Negative("b.tif")});
    // Throwing from the file-exists dialog makes a.tif's error line. The run then stops, and the
    // hook, the run flag and the buttons return to their idle state.
    Script->OnQuestion = [](const TDialogQuestion& AQuestion) {
        if (AQuestion.Caption == FileExistsCaption)
            throw std::runtime_error("сбой");
    };
    Run();
    EXPECT_EQ(LogLines(), (QStringList{QStringLiteral("1. a.tif: сбой"),
                                       QStringLiteral("Обработка прервана: не обработано 1 файл")}));
    EXPECT_FALSE(fs::exists(Out / "b.tif"));
    EXPECT_FALSE(Script->HookInstalled);
    EXPECT_FALSE(Access().RunActive());
    EXPECT_TRUE(Control("btnInvert")->isEnabled());
    EXPECT_FALSE(Control("btnCancel")->isEnabled());
}

TEST_F(BatchRunTest, CommandLineFilesComeInAsADropAndNothingStarts) {
    const QString relative = QStringLiteral("scan.tif");
    // A relative path is made absolute against the current folder, and the current folder becomes
    // the last open folder. The files are only chosen; nothing runs and no dialog opens.
    Form->OpenFiles({relative, Native(In / "b.tif")});
    EXPECT_EQ(Access().InputFiles(), (QStringList{QDir::toNativeSeparators(QDir::current().absoluteFilePath(relative)),
                                                  Native(In / "b.tif")}));
    EXPECT_EQ(Access().LastOpenFolder(), QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator());
    EXPECT_EQ(LabelText("lblStatus"), QStringLiteral("Выбраны 2 файла"));
    EXPECT_TRUE(Script->Questions.empty());
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(BatchRunTest, ADropDuringARunIsRefused) {
    ExistingTarget("a.tif");
    Choose({Negative("a.tif")});
    const QStringList chosen = Access().InputFiles();
    // While a.tif's file-exists dialog is open, a drop arrives through the handler. The chosen
    // list must stay as it was before the run.
    Script->Answers = {101};
    Script->OnQuestion = [this](const TDialogQuestion&) {
        Access().HandleDroppedFiles({QStringLiteral("/elsewhere/x.tif")});
    };
    Run();
    EXPECT_EQ(Access().InputFiles(), chosen);
}

} // namespace
