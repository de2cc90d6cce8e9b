/*
 * Starts the program with its output and error going to the two files, then blocks and returns
 * WaitForProgram's status.
 */
#include "tests/cli/platform/ProgramRun.h"
#include "tests/support/platform/PosixProgram.h"

namespace kvaderon::test {

int RunProgramToFiles(const std::filesystem::path& AProgram, const std::vector<std::string>& AArguments,
                      const std::filesystem::path& AOutFile, const std::filesystem::path& AErrFile) {
    return WaitForProgram(StartProgramToFile(AProgram, AArguments, AOutFile, AErrFile));
}

} // namespace kvaderon::test
