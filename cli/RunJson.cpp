/*
 * Turns the reports of invert, its dry run and verify into one-line JSON objects, each built with
 * TJsonObject and closed by Finish. OutcomeName maps a file report to its outcome word;
 * FileReportJson and TInvertTotals::Add both use it, so each per-file line and its count in the
 * totals agree. TInvertTotals gathers the counters that TotalsJson prints and passes each error's
 * Retry flag to its TRunStatus. Pair results and pair totals take the same shape for verify.
 */
#include "cli/RunJson.h"

#include "cli/JsonObject.h"
#include "core/text/PathText.h"

namespace kvaderon::cli {

namespace {

// Writes AKey only when the file system can give the file's size; when it cannot, the key is left
// out rather than written as zero.
void AddSize(TJsonObject& AJson, const char* AKey, kvaderon::platform::TFileSystem& AFileSystem,
             const std::filesystem::path& AFile) {
    if (const auto size = AFileSystem.FileSize(AFile))
        AJson.Add(AKey, *size);
}

} // namespace

// Processed files split into "overwritten" and "written", and errors into "refused" and "failed",
// by the report's flags.
std::string OutcomeName(const TFileReport& AReport) {
    switch (AReport.Outcome) {
    case TFileOutcome::foProcessed:
        return AReport.Overwritten ? "overwritten" : "written";
    case TFileOutcome::foSkipped:
        return "skipped";
    case TFileOutcome::foError:
        return AReport.Refused ? "refused" : "failed";
    }
    // Reached only by an Outcome value outside the enumerators, which is then reported as a
    // failure.
    return "failed";
}

std::string FileReportJson(const TFileTask& ATask, const TFileReport& AReport,
                           kvaderon::platform::TFileSystem& AFileSystem) {
    TJsonObject json;
    json.AddPath("Input", PathToUtf8(ATask.Input));
    json.AddPath("Target", PathToUtf8(ATask.Target));
    json.Add("Outcome", OutcomeName(AReport));
    json.Add("Reason", AReport.Reason);
    // Retry is only written for errors; written and skipped files carry no such key.
    if (AReport.Outcome == TFileOutcome::foError)
        json.Add("Retry", AReport.Retry);
    if (!AReport.Notes.empty())
        json.AddStrings("Notes", AReport.Notes);
    const bool written = AReport.Outcome == TFileOutcome::foProcessed;
    // A written file reports Result.Size as both InputSize and OutputSize; any other file gets
    // only the input's current size from the file system, and only when that is known.
    if (written)
        json.Add("InputSize", AReport.Result.Size);
    else
        AddSize(json, "InputSize", AFileSystem, ATask.Input);
    if (written)
        json.Add("OutputSize", AReport.Result.Size);
    // Both hashes appear together and only when the input's hash was computed; an empty input hash
    // leaves both out.
    if (!AReport.Result.Hashes.Input.empty()) {
        json.Add("InputSha256", AReport.Result.Hashes.Input);
        json.Add("OutputSha256", AReport.Result.Hashes.Output);
    }
    json.Add("Verified", AReport.Result.Verified);
    json.Add("Seconds", AReport.Seconds);
    return json.Finish();
}

// Files counts every report, so it always equals the sum of the five outcome counters.
void TInvertTotals::Add(const TFileReport& AReport) {
    ++Files;
    const std::string outcome = OutcomeName(AReport);
    // The counter is picked by the same name the JSON line shows; any name but the first four
    // lands in Failed.
    int& count = outcome == "written"       ? Written
                 : outcome == "overwritten" ? Overwritten
                 : outcome == "skipped"     ? Skipped
                 : outcome == "refused"     ? Refused
                                            : Failed;
    ++count;
    Verified += AReport.Result.Verified ? 1 : 0;
    // Only errors reach the run status, with their retry flag; skipped files do not change it.
    if (AReport.Outcome == TFileOutcome::foError)
        Status.Failed(AReport.Retry);
}

std::string TotalsJson(const TInvertTotals& ATotals, double ASeconds) {
    TJsonObject json;
    json.Add("Summary", true);
    json.Add("Files", ATotals.Files);
    json.Add("Written", ATotals.Written);
    json.Add("Overwritten", ATotals.Overwritten);
    json.Add("Skipped", ATotals.Skipped);
    json.Add("Refused", ATotals.Refused);
    json.Add("Failed", ATotals.Failed);
    json.Add("Verified", ATotals.Verified);
    json.Add("Seconds", ASeconds);
    return json.Finish();
}

std::string DryRunJson(const TFileTask& ATask, const std::string& AOutcome, const std::string& AReason,
                       kvaderon::platform::TFileSystem& AFileSystem) {
    TJsonObject json;
    json.AddPath("Input", PathToUtf8(ATask.Input));
    json.AddPath("Target", PathToUtf8(ATask.Target));
    json.Add("Outcome", AOutcome);
    json.Add("Reason", AReason);
    AddSize(json, "InputSize", AFileSystem, ATask.Input);
    json.Add("DryRun", true);
    return json.Finish();
}

std::string PairJson(const TPairResult& APair) {
    TJsonObject json;
    json.AddPath("Negative", PathToUtf8(APair.Negative));
    json.AddPath("Positive", PathToUtf8(APair.Positive));
    const bool failed = !APair.Error.empty();
    // A failure is tested first: when Error is set, Verification is the default value and says
    // nothing.
    json.Add("Outcome", std::string(failed ? "failed" : APair.Verification.Holds() ? "holds" : "differs"));
    // Offset and Difference only describe a real difference, so they are left out for pairs that
    // hold or failed.
    if (!failed && !APair.Verification.Holds()) {
        json.Add("Offset", APair.Verification.Offset);
        json.Add("Difference", DifferenceKindText(APair.Verification.Kind));
    }
    json.Add("Reason", APair.Error);
    // A pair that differs carries "Retry":false; only a failure can have it true, from the pair's
    // own flag.
    if (failed || !APair.Verification.Holds())
        json.Add("Retry", failed && APair.Retry);
    json.Add("Seconds", APair.Seconds);
    return json.Finish();
}

std::string PairTotalsJson(int AHold, int ADiffer, int AFailed, double ASeconds) {
    TJsonObject json;
    json.Add("Summary", true);
    // Pairs is the sum of the three counts, so the summary always adds up.
    json.Add("Pairs", AHold + ADiffer + AFailed);
    json.Add("Hold", AHold);
    json.Add("Differ", ADiffer);
    json.Add("Failed", AFailed);
    json.Add("Seconds", ASeconds);
    return json.Finish();
}

} // namespace kvaderon::cli
