/*
 * Runs verify: builds the list of negative and positive pairs, checks each through
 * VerifyInversion, and prints one line or JSON object per pair as soon as it is checked. The hold,
 * differ and failed counts feed the JSON summary, and every pair that does not hold is reported to
 * a TRunStatus, whose code becomes the exit status. A failed write to standard output ends the run
 * at once with 1.
 */
#include "cli/VerifyCommand.h"

#include "cli/InvertCommand.h"
#include "cli/RunJson.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"
#include "core/run/OutcomeLine.h"
#include "core/run/RetryableFailure.h"
#include "core/text/PathText.h"

#include <chrono>
#include <ctime>

namespace kvaderon::cli {

namespace fs = std::filesystem;

namespace {

std::vector<TFileTask> Pairs(const TCommandLine& ALine, kvaderon::platform::TFileSystem& AFileSystem) {
    // Without an output folder the first two file arguments form the only pair, so Files must then
    // hold at least two entries.
    if (ALine.OutputFolder.empty())
        return {{Utf8ToPath(ALine.Files[0]), Utf8ToPath(ALine.Files[1]), {}}};
    // The pairs invert with the same arguments writes, its refusals included.
    return PlanTasks(ALine, Utf8ToPath(ALine.OutputFolder), AFileSystem);
}

TPairResult CheckPair(kvaderon::platform::TFileSystem& AFileSystem, const TFileTask& APair, bool AInvertPreviews) {
    const auto started = std::chrono::steady_clock::now();
    // The task's planning error is carried over; such a pair is never compared and keeps Seconds 0
    // and Retry false.
    TPairResult result{APair.Input, APair.Target, APair.Error, {}, 0};
    if (!result.Error.empty())
        return result;
    try {
        result.Verification = VerifyInversion(AFileSystem, APair.Input, APair.Target, AInvertPreviews);
    } catch (const std::exception& error) {
        result.Error = error.what();
        // Any exception from the comparison becomes the pair's error, and IsRetryableFailure
        // decides whether a later run may do better.
        result.Retry = IsRetryableFailure(error);
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

std::string PairLine(int ANumber, const TPairResult& APair, bool AColored) {
    const bool holds = APair.Error.empty() && APair.Verification.Holds();
    // A failed pair shows its error text; every other pair shows the verification's own text, and
    // any pair that does not hold is marked as a failure in its line.
    const std::string message = APair.Error.empty() ? VerificationText(APair.Verification) : APair.Error;
    return RenderRuns(
        BuildOutcomeLine(ANumber, LocalTimeText(std::time(nullptr)),
                         PathToUtf8((APair.Positive.empty() ? APair.Negative : APair.Positive).filename()), message,
                         !holds),
        AColored);
}

} // namespace

int RunVerify(const TCommandLine& ALine, bool AColored) {
    const auto started = std::chrono::steady_clock::now();
    int hold = 0, differ = 0, failed = 0;
    TRunStatus status;
    kvaderon::platform::TFileSystem& files = kvaderon::platform::SystemFileSystem();
    const std::vector<TFileTask> pairs = Pairs(ALine, files);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const TPairResult pair = CheckPair(files, pairs[i], ALine.InvertPreviews);
        // An error counts as failed even though Verification was never filled in; only a pair
        // without an error is checked for Holds.
        int& count = !pair.Error.empty() ? failed : pair.Verification.Holds() ? hold : differ;
        ++count;
        // Comparing addresses tells which counter was chosen: differences and failures both reach
        // the run status.
        if (&count != &hold)
            status.Failed(pair.Retry);
        // Pairs are numbered from 1 in the line shown; JSON objects are ended with a line break
        // here, as one object goes on each line.
        if (!WriteStandardOutput(ALine.Json ? PairJson(pair) + "\n" : PairLine(int(i + 1), pair, AColored)))
            return 1;
    }
    if (ALine.Json) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!WriteStandardOutput(PairTotalsJson(hold, differ, failed, seconds) + "\n"))
            return 1;
    }
    // Nothing verified proves nothing.
    return hold == 0 && differ + failed == 0 ? 1 : status.Code();
}

} // namespace kvaderon::cli
