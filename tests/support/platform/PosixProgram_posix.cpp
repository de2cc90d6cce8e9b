/*
 * Starts a program with posix_spawn, redirecting its standard streams through file actions, and
 * waits for it to end. StartProgramToFile opens the output file and hands its descriptor to
 * StartProgram; WaitForProgram then collects the exit status.
 */
#include "tests/support/platform/PosixProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

// The child inherits this process's environment through environ.
extern char** environ;

namespace kvaderon::test {

pid_t StartProgram(const std::filesystem::path& AProgram, const std::vector<std::string>& AArguments, int AOutput,
                   const std::filesystem::path& AErrFile) {
    // texts keeps the strings alive while argv points into them until posix_spawn returns. argv[0]
    // is used directly as the path, with no PATH search.
    std::vector<std::string> texts{AProgram.string()};
    texts.insert(texts.end(), AArguments.begin(), AArguments.end());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (AOutput >= 0) {
        posix_spawn_file_actions_adddup2(&actions, AOutput, 1);
    } else {
        // With no output descriptor the child's standard input and output are both closed, so its
        // reads and writes on them fail.
        posix_spawn_file_actions_addclose(&actions, 0);
        posix_spawn_file_actions_addclose(&actions, 1);
    }
    if (!AErrFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, AErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno; the file actions are destroyed
    // whether or not the spawn succeeds.
    const int failure = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0)
        throw std::runtime_error("cannot start " + AProgram.string());
    return child;
}

pid_t StartProgramToFile(const std::filesystem::path& AProgram, const std::vector<std::string>& AArguments,
                         const std::filesystem::path& AOutFile, const std::filesystem::path& AErrFile) {
    // O_CLOEXEC keeps this descriptor from reaching the child under its own number; the copy that
    // dup2 makes on descriptor 1 has no close-on-exec flag, so it stays open in the child.
    const int output = ::open(AOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0)
        throw std::runtime_error("cannot create " + AOutFile.string());
    try {
        // The parent closes its copy after the spawn, on success and on failure alike; the child
        // keeps its own descriptor 1.
        const pid_t child = StartProgram(AProgram, AArguments, output, AErrFile);
        ::close(output);
        return child;
    } catch (...) {
        ::close(output);
        throw;
    }
}

int WaitForProgram(pid_t AChild) {
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (waitpid(AChild, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal returns -1 rather than an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kvaderon::test
