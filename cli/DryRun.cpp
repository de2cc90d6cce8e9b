/*
 * Predicts an invert run without writing anything. The destination is checked first, and only when
 * some task has no planning error. Each task is then classed by PlanFile and printed at once as an
 * outcome line or JSON object, and its report is added to TInvertTotals for the closing line.
 * PlanFile follows a run's order of decisions: a planning error, then an existing target kept
 * without overwrite, then the inverter's CheckInput reading the file's structure. A failed write
 * to standard output ends the command with 1 at any point.
 */
#include "cli/DryRun.h"

#include "cli/RunJson.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"
#include "core/inversion/TiffInverterSingleThread.h"
#include "core/run/FileStep.h"
#include "core/run/InputFiles.h"
#include "core/run/OutcomeLine.h"
#include "core/run/TargetPath.h"
#include "core/text/PathText.h"
#include "core/text/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kvaderon::cli {

namespace fs = std::filesystem;

namespace {

struct TPlannedFile {
    TFileReport Report; // Outcome, Overwritten, Refused and Reason as a run would give them
    // The text of the outcome line; for errors it is the same as Reason.
    std::string Message;
};

// Order matters: a task with a planning error is never probed, and a kept target is skipped before
// its input is read, so a skipped file is reported as skipped even when its input could not be
// read.
TPlannedFile PlanFile(TTIFFInverterSingle& AInverter, const TFileTask& ATask, bool ATargetExists, bool AOverwrite) {
    TPlannedFile planned;
    if (!ATask.Error.empty()) {
        planned.Report.Outcome = TFileOutcome::foError;
        planned.Report.Refused = true;
        planned.Report.Reason = planned.Message = ATask.Error;
        return planned;
    }
    const std::string target = PathToUtf8(ATask.Target);
    if (ATargetExists && !AOverwrite) {
        planned.Report.Outcome = TFileOutcome::foSkipped;
        planned.Message = FormatText("будет пропущен, файл назначения уже существует: %s", {target});
        return planned;
    }
    try {
        // Throws when the input could not be inverted; only an EInputRefused marks the file as
        // refused, which sets Refused in the catch below.
        AInverter.CheckInput(ATask.Input, ATask.Target);
        // Overwritten lets the totals count this as a replaced file rather than a new one.
        planned.Report.Overwritten = ATargetExists;
        planned.Message = FormatText(ATargetExists ? "будет перезаписан: %s" : "будет записан: %s", {target});
    } catch (const std::exception& error) {
        planned.Report.Outcome = TFileOutcome::foError;
        planned.Report.Refused = dynamic_cast<const EInputRefused*>(&error) != nullptr;
        planned.Report.Reason = error.what();
        planned.Message = error.what();
    }
    return planned;
}

// The destination as a run would find it: a folder that cannot be made is the run's refusal on
// standard error, a folder refusing new files the one line a run would end with. True when a run
// would write there.
bool CheckDestination(kvaderon::platform::TFileSystem& AFileSystem, const fs::path& AOutputFolder, bool AJson,
                      bool AColored) {
    const std::string refusal = DestinationRefusal(AFileSystem, AOutputFolder);
    if (refusal.empty())
        return true;
    // Only the folder-cannot-be-made refusal goes to standard error alone, as a run's start would;
    // any other refusal is shown as file number 1 with the folder's own name in place of a file
    // name, or as a JSON object with the status "failed".
    if (refusal == InvalidOutputFolderText) {
        std::fprintf(stderr, "%s\n", InvalidOutputFolderText);
        return false;
    }
    WriteStandardOutput(AJson ? DryRunJson({AOutputFolder, {}, {}}, "failed", refusal, AFileSystem) + "\n"
                              : RenderRuns(BuildOutcomeLine(1, LocalTimeText(std::time(nullptr)),
                                                            PathToUtf8(AOutputFolder.filename()), refusal, true),
                                           AColored));
    return false;
}

} // namespace

int RunDryRun(kvaderon::platform::TFileSystem& AFileSystem, const fs::path& AOutputFolder,
              const std::vector<TFileTask>& ATasks, bool AOverwrite, bool AJson, bool AColored) {
    // When every task is already in error nothing would be written, so the destination is not
    // checked at all.
    const bool anyToWrite =
        std::any_of(ATasks.begin(), ATasks.end(), [](const TFileTask& ATask) { return ATask.Error.empty(); });
    if (anyToWrite && !CheckDestination(AFileSystem, AOutputFolder, AJson, AColored))
        return 1;
    TTIFFInverterSingle inverter(AFileSystem);
    TInvertTotals totals;
    for (std::size_t i = 0; i < ATasks.size(); ++i) {
        const TFileTask& task = ATasks[i];
        // Target existence is asked only for tasks that would touch files; errored tasks pass
        // false, and PlanFile returns before using it.
        const bool exists = task.Error.empty() && IsOtherExistingFile(task.Input, task.Target, AFileSystem);
        const TPlannedFile planned = PlanFile(inverter, task, exists, AOverwrite);
        totals.Add(planned.Report);
        const bool failed = planned.Report.Outcome == TFileOutcome::foError;
        // Numbers start at 1, and each line's time is taken when that line is printed.
        const std::string text =
            AJson ? DryRunJson(task, OutcomeName(planned.Report), planned.Report.Reason, AFileSystem) + "\n"
                  : RenderRuns(BuildOutcomeLine(int(i + 1), LocalTimeText(std::time(nullptr)),
                                                PathToUtf8(task.Input.filename()), planned.Message, failed),
                               AColored);
        if (!WriteStandardOutput(text))
            return 1;
    }
    // The JSON summary gets 0 in the slot where a real run passes its elapsed seconds.
    const std::string closing =
        AJson ? TotalsJson(totals, 0) + "\n"
              : FormatText("\nПробный запуск, ничего не изменено: будет записано %s, перезаписано %s, "
                           "пропущено %s, отклонено %s, ошибок %s\n",
                           {std::to_string(totals.Written), std::to_string(totals.Overwritten),
                            std::to_string(totals.Skipped), std::to_string(totals.Refused),
                            std::to_string(totals.Failed)});
    if (!WriteStandardOutput(closing))
        return 1;
    // Skipped files do not change the status: 3 written, 1 skipped, 0 refused and 0 failed gives
    // 0, while a single refusal gives 1.
    return totals.Refused + totals.Failed == 0 ? 0 : 1;
}

} // namespace kvaderon::cli
