/*
 * Runs a program to completion with its standard output and error sent to two files in a scratch
 * folder, then reads both back as text and deletes them. The platform's RunProgramToFiles does the
 * start and the wait. Because the two file names are fixed, calls that share one scratch folder
 * must not overlap.
 */
#include "tests/cli/platform/ProgramRun.h"

#include <fstream>
#include <sstream>

namespace kvaderon::test {

namespace {

// Read as text: the program's line ends, CRLF on Windows, come back as "\n".
std::string ReadText(const std::filesystem::path& APath) {
    std::ifstream stream(APath);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace

TProgramResult RunProgram(const std::filesystem::path& AProgram, const std::vector<std::string>& AArguments,
                          const std::filesystem::path& AScratchFolder) {
    const auto outFile = AScratchFolder / "program.out";
    const auto errFile = AScratchFolder / "program.err";
    TProgramResult result;
    // The program has ended once this returns, so both files are complete before they are read.
    result.ExitCode = RunProgramToFiles(AProgram, AArguments, outFile, errFile);
    result.Out = ReadText(outFile);
    result.Err = ReadText(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return result;
}

} // namespace kvaderon::test
