/*
 * Analyses each input file in turn and writes its JSON line or rendered text report to standard
 * output as soon as it is ready. A failed write ends the run at once with 1. Otherwise the exit
 * code comes from TRunStatus, which hears of each error and whether a retry could help.
 */
#include "cli/AnalyzeCommand.h"

#include "cli/AnalysisJson.h"
#include "cli/RunStatus.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"
#include "core/analysis/AnalysisReport.h"
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/run/RetryableFailure.h"
#include "core/text/PathText.h"

namespace kvaderon::cli {

int RunAnalyze(const TCommandLine& ALine, bool AColored) {
    platform::TFileSystem& files = platform::SystemFileSystem();
    const TTIFFBitDepthAnalyzer analyzer(files);
    const TAnalysisMode mode = ALine.DepthOnly ? TAnalysisMode::amDepthOnly : TAnalysisMode::amPrecise;
    TRunStatus status;
    for (const TInputFile& input : InputFilesOf(ALine, files)) {
        const std::filesystem::path& path = input.Path;
        const std::string file = PathToUtf8(path);
        TBitDepthResult result;
        // A thrown analysis becomes an error result with fresh fields, so the file still gets its
        // line and the loop goes on.
        try {
            result = analyzer.AnalyzeBitDepth(path, mode);
        } catch (const std::exception& error) {
            result = {};
            result.Error = std::string("Ошибка при анализе: ") + error.what();
            result.Retry = IsRetryableFailure(error);
        }
        if (!result.Error.empty())
            status.Failed(result.Retry);
        const std::string text = ALine.Json
                                     ? AnalysisResultJson(file, result) + "\n"
                                     : RenderRuns(BuildAnalysisReport(PathToUtf8(path.filename()), result), AColored);
        if (!WriteStandardOutput(text))
            return 1;
    }
    return status.Code();
}

} // namespace kvaderon::cli
