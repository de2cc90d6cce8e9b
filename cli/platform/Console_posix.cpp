/*
 * Takes arguments as the system passes them, without the program name; the console needs no
 * preparing, and only a terminal counts.
 */
#include "cli/platform/Console.h"

#include <unistd.h>

namespace kvaderon::cli::platform {

std::vector<std::string> CommandLineArguments(int AArgc, char** AArgv) {
    return std::vector<std::string>(AArgv + (AArgc > 0 ? 1 : 0), AArgv + AArgc);
}

void PrepareConsole() {}

void RestoreConsole() {}

bool IsStandardOutputTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace kvaderon::cli::platform
