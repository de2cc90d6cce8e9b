#include "AnalyzeCommand.h"

#include "AnalysisJson.h"
#include "AnalysisReport.h"
#include "PathText.h"
#include "RetryableFailure.h"
#include "RunStatus.h"
#include "StandardOutput.h"
#include "TIFFBitDepthAnalyzer.h"
#include "TerminalText.h"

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
