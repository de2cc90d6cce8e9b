/*
 * Runs the invert command. PlanTasks turns the line's files into tasks, and a dry run branches off
 * to RunDryRun. Otherwise the output folder is made, a TFileBatch inverts the files, and its
 * callback turns each report into progress state, totals and printed text. TProcessingState gives
 * the numbering, timing and human-readable closing, while TInvertTotals gives the JSON summary and
 * the exit status. A failed write to standard output or a destination refusal stops the batch.
 */
#include "cli/InvertCommand.h"

#include "cli/DryRun.h"
#include "cli/RunJson.h"
#include "cli/RunStatus.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"
#include "core/run/BatchTexts.h"
#include "core/run/InputFiles.h"
#include "core/run/OutcomeLine.h"
#include "core/run/ProcessingState.h"
#include "core/run/RunPlan.h"
#include "core/text/PathText.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace kvaderon::cli {

namespace fs = std::filesystem;

namespace {

bool PrepareOutputFolder(const fs::path& AFolder, kvaderon::platform::TFileSystem& AFileSystem) {
    try {
        // A false return and an exception both print the same first line; only the exception adds
        // its message, with control characters escaped.
        if (CreateOutputFolder(AFolder, AFileSystem))
            return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n%s\n", InvalidOutputFolderText, EscapeControls(error.what(), true).c_str());
        return false;
    }
    std::fprintf(stderr, "%s\n", InvalidOutputFolderText);
    return false;
}

void RecordOutcome(TProcessingState& AState, TFileOutcome AOutcome) {
    switch (AOutcome) {
    case TFileOutcome::foProcessed:
        AState.RecordProcessed();
        break;
    case TFileOutcome::foSkipped:
        AState.RecordSkipped();
        break;
    case TFileOutcome::foError:
        AState.RecordError();
        break;
    }
}

// A report may hold several lines, each with its own time and error flag, and all of them carry
// the same file number.
std::string ReportText(const TFileReport& AReport, int ANumber, bool AColored) {
    std::string lines;
    for (const auto& line : AReport.Lines)
        lines += RenderRuns(
            BuildOutcomeLine(ANumber, LocalTimeText(line.Time), line.FileName, line.Message, line.IsError), AColored);
    return lines;
}

std::string ClosingText(const TProcessingState& AState, bool AColored) {
    std::string closing = "\n";
    closing += RenderRuns(BuildResultSummary(AState), AColored);
    closing += "\n\n";
    closing += RenderRuns(BuildFinalStatusText(AState), AColored);
    closing += "\n";
    return closing;
}

} // namespace

std::vector<TFileTask> PlanTasks(const TCommandLine& ALine, const fs::path& AOutputFolder,
                                 kvaderon::platform::TFileSystem& AFileSystem) {
    std::vector<fs::path> paths;
    for (const std::string& file : ALine.Files)
        paths.push_back(Utf8ToPath(file));
    return PlanRun(paths, AOutputFolder, ALine.Prefix, ALine.Postfix, AFileSystem);
}

TFileStep CommandLineStep(const TCommandLine& ALine) {
    TFileStep step;
    step.Options.Verify = ALine.Verify;
    step.Checksums = ALine.Checksums;
    step.Options.HashInput = ALine.Checksums && ALine.Json; // the negative's digest is only reported
    // Every existing target gets the same answer, fixed by --overwrite; the path itself is not
    // looked at.
    step.AskExistingTarget = [overwrite = ALine.Overwrite](const fs::path&) {
        return overwrite ? TExistingTargetChoice::etcOverwriteAll : TExistingTargetChoice::etcKeepExisting;
    };
    return step;
}

int RunInvert(const TCommandLine& ALine, bool AColored) {
    kvaderon::platform::TFileSystem& files = kvaderon::platform::SystemFileSystem();
    const fs::path outputFolder = Utf8ToPath(ALine.OutputFolder);
    const std::vector<TFileTask> tasks = PlanTasks(ALine, outputFolder, files);
    if (ALine.DryRun)
        return RunDryRun(files, outputFolder, tasks, ALine.Overwrite, ALine.Json, AColored);
    const bool anyToWrite =
        std::any_of(tasks.begin(), tasks.end(), [](const TFileTask& ATask) { return ATask.Error.empty(); });
    // When every task already failed in planning, no folder is made, and the run still reports
    // each error.
    if (anyToWrite && !PrepareOutputFolder(outputFolder, files))
        return 1;

    TProcessingState state;
    state.StartNew(int(tasks.size()));
    state.StartTimer();
    // hardware_concurrency may return 0, hence the floor of 1.
    const unsigned jobs = ALine.Jobs > 0 ? ALine.Jobs : std::max(1u, std::thread::hardware_concurrency());
    TFileBatch batch(files, tasks, CommandLineStep(ALine), jobs, ALine.InvertPreviews);
    TInvertTotals totals;
    bool outputWorks = true;
    bool destinationRefused = false;
    const std::size_t started = batch.Run([&](std::size_t AIndex, const TFileReport& AReport) {
        state.SetCurrentIndex(int(AIndex));
        const TFileReport& report = AReport;
        // A destination refusal is kept out of the progress counts but added to the totals, and it
        // stops the batch once this report is printed.
        destinationRefused = report.DestinationRefused;
        if (!destinationRefused)
            RecordOutcome(state, report.Outcome);
        totals.Add(report);
        outputWorks = WriteStandardOutput(ALine.Json ? FileReportJson(tasks[AIndex], report, files) + "\n"
                                                     : ReportText(report, state.CurrentIndex() + 1, AColored));
        // Returning false keeps new files from starting.
        return outputWorks && !destinationRefused;
    });
    state.StopTimer();
    if (!outputWorks) {
        // No summary where the output is gone; standard error tells that the list was not done.
        if (started < tasks.size())
            std::fputs(PlainText(BuildInterruptedRunLine(int(tasks.size() - started))).c_str(), stderr);
        return 1;
    }

    std::string closing;
    if (ALine.Json)
        closing = TotalsJson(totals, double(state.GetPureTime()) / 1000) + "\n";
    else if (state.NotAttemptedCount() > 0)
        closing =
            RenderRuns(BuildInterruptedRunLine(state.NotAttemptedCount()), AColored) + ClosingText(state, AColored);
    else
        closing = ClosingText(state, AColored);
    if (!WriteStandardOutput(closing))
        return 1;
    // The exit status comes from the totals, not from the processing state.
    return totals.Status.Code();
}

} // namespace kvaderon::cli
