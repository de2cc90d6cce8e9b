// kvaderon-cli: inverts 16-bit TIFF negatives and analyses their bit depth from the command line.
#include "cli/AnalyzeCommand.h"
#include "cli/CheckCommand.h"
#include "cli/CommandLine.h"
#include "cli/InvertCommand.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"
#include "cli/VerifyCommand.h"
#include "cli/platform/Console.h"
#include "cli/platform/Wildcards.h"
#include "core/platform/StandardDescriptors.h"
#include "core/run/TempFiles.h"
#include "core/text/VersionText.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace kvaderon;
using namespace kvaderon::cli;

namespace {

// Colours are used when asked for always, or in auto mode when standard output is a terminal; any
// other setting turns them off.
bool UseColors(TColorWhen AWhen) {
    return AWhen == TColorWhen::cwAlways || (AWhen == TColorWhen::cwAuto && cli::platform::IsStandardOutputTerminal());
}

// Help and version only write their text; their status is 1 when writing to standard output fails.
// An unknown command gives 2.
int Run(const TCommandLine& ALine) {
    switch (ALine.Command) {
    case TCommand::cmHelp:
        return WriteStandardOutput(HelpText()) ? 0 : 1;
    case TCommand::cmVersion:
        return WriteStandardOutput("kvaderon-cli v." + FormatVersionText(KVADERON_VERSION) + "\n") ? 0 : 1;
    case TCommand::cmInvert:
        return RunInvert(ALine, UseColors(ALine.Color));
    case TCommand::cmAnalyze:
        return RunAnalyze(ALine, UseColors(ALine.Color));
    case TCommand::cmVerify:
        return RunVerify(ALine, UseColors(ALine.Color));
    case TCommand::cmCheck:
        return RunCheck(ALine, UseColors(ALine.Color));
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Done before anything else, so that no later open can take the number of a missing standard
    // descriptor; if they cannot be opened the program ends with 1.
    if (!kvaderon::platform::OpenMissingStandardDescriptors())
        return 1;
    // Set up before PrepareConsole changes the console, with RestoreConsole handed on so that an
    // early end can still give the console back its settings.
    RemoveTempFilesAtTermination(cli::platform::RestoreConsole);
    cli::platform::PrepareConsole();
    TCommandLine line;
    try {
        line = ParseCommandLine(cli::platform::CommandLineArguments(argc, argv));
        // Wildcards are expanded only among the file arguments, after parsing, so options are
        // never matched against file names.
        line.Files = cli::platform::ExpandWildcards(line.Files);
    } catch (const EUsageError& error) {
        std::fprintf(stderr, "%s\n\n%s\nПодробнее: kvaderon-cli --help\n", EscapeControls(error.what(), true).c_str(),
                     UsageText().c_str());
        return 2;
    }
    // Stays 1 when a command throws; the exception's message goes to standard error.
    int status = 1;
    try {
        status = Run(line);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", EscapeControls(error.what(), true).c_str());
    }
    // A signal from now on waits: the run is over and its status is the program's.
    CloseTempFileRecord();
    return status;
}
