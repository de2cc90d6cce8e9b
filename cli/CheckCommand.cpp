/*
 * Checks each SHA256SUMS list through CheckChecksumList, whose callback counts each line's verdict
 * into TCheckTotals and prints it immediately as a text line or a JSON object. A list that throws,
 * or yields no lines, counts as one failure and gets an error record. A summary follows the last
 * list. The exit code is 0 only if at least one line was checked and all matched, and a failed
 * write to standard output ends the run with 1.
 */
#include "cli/CheckCommand.h"

#include "cli/JsonObject.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"
#include "core/proof/ChecksumCheck.h"
#include "core/text/PathText.h"
#include "core/text/TextFormat.h"

#include <cstdio>

namespace kvaderon::cli {

namespace fs = std::filesystem;

namespace {

// Files sums every verdict plus each failed list, so a list that cannot be read adds one to the
// total although it checked nothing.
struct TCheckTotals {
    int Matches = 0;
    int Differs = 0;
    int Missing = 0;
    int Failed = 0; // unreadable files, lines of another form, lists that cannot be read

    int Files() const { return Matches + Differs + Missing + Failed; }
};

struct TVerdictWords {
    const char* Text; // of the text line
    const char* Name; // of the JSON record
};

// In the order of TChecksumVerdict.
constexpr TVerdictWords VerdictWords[] = {
    {"ОК", "ok"},
    {"НЕ СОВПАДАЕТ", "differs"},
    {"нет файла", "missing"},
    {"не прочитан", "unreadable"},
    {"строка не в формате sha256sum", "malformed"},
};

// Indexes VerdictWords by the enumerator's value, so this relies on TChecksumVerdict running from
// 0 in table order with one row per verdict.
const char* VerdictText(TChecksumVerdict AVerdict) {
    return VerdictWords[std::size_t(AVerdict)].Text;
}

const char* VerdictName(TChecksumVerdict AVerdict) {
    return VerdictWords[std::size_t(AVerdict)].Name;
}

// Any verdict other than these three, such as an unreadable file or a malformed line, is counted
// as Failed.
void Count(TCheckTotals& ATotals, TChecksumVerdict AVerdict) {
    switch (AVerdict) {
    case TChecksumVerdict::cvMatches:
        ++ATotals.Matches;
        break;
    case TChecksumVerdict::cvDiffers:
        ++ATotals.Differs;
        break;
    case TChecksumVerdict::cvMissing:
        ++ATotals.Missing;
        break;
    default:
        ++ATotals.Failed;
    }
}

// A malformed line has no usable file name, so it is located by list and line instead, e.g.
// "SHA256SUMS, строка 7". Only a match gets the OK colour.
std::string CheckLine(const fs::path& AList, const TChecksumCheck& ACheck, bool AColored) {
    const bool holds = ACheck.Verdict == TChecksumVerdict::cvMatches;
    const std::string where = ACheck.Verdict == TChecksumVerdict::cvMalformed
                                  ? PathToUtf8(AList) + ", строка " + std::to_string(ACheck.LineNumber)
                                  : ACheck.Name;
    TTextRuns runs = {{where, TColorRole::crFileName},
                      {": ", TColorRole::crSeparators},
                      {VerdictText(ACheck.Verdict), holds ? TColorRole::crOK : TColorRole::crError}};
    if (!ACheck.Error.empty())
        runs.push_back({": " + ACheck.Error, TColorRole::crError});
    runs.push_back({"\n", TColorRole::crNames});
    return RenderRuns(runs, AColored);
}

// File is left out for malformed lines, and Expected, Actual and Error only appear when they are
// non-empty.
std::string CheckJson(const fs::path& AList, const TChecksumCheck& ACheck) {
    TJsonObject json;
    json.AddPath("List", PathToUtf8(AList));
    json.Add("Line", ACheck.LineNumber);
    if (ACheck.Verdict != TChecksumVerdict::cvMalformed)
        json.AddPath("File", ACheck.Name);
    json.Add("Result", std::string(VerdictName(ACheck.Verdict)));
    if (!ACheck.Expected.empty())
        json.Add("Expected", ACheck.Expected);
    if (!ACheck.Actual.empty())
        json.Add("Actual", ACheck.Actual);
    if (!ACheck.Error.empty())
        json.Add("Error", ACheck.Error);
    return json.Finish() + "\n";
}

// Reports a whole list that failed, with Result "failed" in JSON.
std::string ListError(const fs::path& AList, const std::string& AError, bool AJson, bool AColored) {
    if (!AJson)
        return RenderRuns({{PathToUtf8(AList), TColorRole::crFileName},
                           {": ", TColorRole::crSeparators},
                           {AError, TColorRole::crError},
                           {"\n", TColorRole::crNames}},
                          AColored);
    TJsonObject json;
    json.AddPath("List", PathToUtf8(AList));
    json.Add("Result", std::string("failed"));
    json.Add("Error", AError);
    return json.Finish() + "\n";
}

std::string TotalsText(const TCheckTotals& ATotals, bool AJson) {
    if (AJson) {
        TJsonObject json;
        json.Add("Summary", true);
        json.Add("Files", ATotals.Files());
        json.Add("Ok", ATotals.Matches);
        json.Add("Differs", ATotals.Differs);
        json.Add("Missing", ATotals.Missing);
        json.Add("Failed", ATotals.Failed);
        return json.Finish() + "\n";
    }
    return FormatText("\nПроверено строк: %d; ОК: %d; НЕ СОВПАДАЕТ: %d; нет файла: %d; ошибок: %d\n",
                      {ATotals.Files(), ATotals.Matches, ATotals.Differs, ATotals.Missing, ATotals.Failed});
}

} // namespace

int RunCheck(const TCommandLine& ALine, bool AColored) {
    kvaderon::platform::TFileSystem& files = kvaderon::platform::SystemFileSystem();
    TCheckTotals totals;
    bool outputWorks = true;
    for (const std::string& name : ALine.Files) {
        const fs::path list = Utf8ToPath(name);
        const int before = totals.Files();
        try {
            // totals and outputWorks are captured by reference. After a failed write, the && stops
            // further writes, but counting goes on until the list ends and the check below returns
            // 1.
            CheckChecksumList(files, list, [&](const TChecksumCheck& ACheck) {
                Count(totals, ACheck.Verdict);
                outputWorks = outputWorks && WriteStandardOutput(ALine.Json ? CheckJson(list, ACheck)
                                                                            : CheckLine(list, ACheck, AColored));
            });
            // Comparing with the count taken before the list detects one that produced no lines.
            // Throwing here reuses the catch, adding one failure and the error record.
            if (totals.Files() == before)
                throw std::runtime_error(FormatText("В списке %s нет ни одной контрольной суммы", {PathToUtf8(list)}));
        } catch (const std::exception& error) {
            // A list that throws after some lines keeps those counts and also adds this failure.
            ++totals.Failed;
            outputWorks = outputWorks && WriteStandardOutput(ListError(list, error.what(), ALine.Json, AColored));
        }
        if (!outputWorks)
            return 1;
    }
    if (!WriteStandardOutput(TotalsText(totals, ALine.Json)))
        return 1;
    // No lines at all gives 1. Example: 3 matches and 1 missing gives Files 4 and Matches 3, so
    // the result is 1.
    return totals.Files() > 0 && totals.Matches == totals.Files() ? 0 : 1;
}

} // namespace kvaderon::cli
