// The one piece of code that removes temporary files when a signal ends either program, in a
// program of its own that holds a temporary file in work.
#include "tests/support/TempDir.h"
#include "tests/support/platform/PosixProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kvaderon::test {
namespace {

namespace fs = std::filesystem;

// Lists only the direct entries of AFolder, in iterator order. Callers therefore compare sizes, a
// single name, or the empty list.
std::vector<std::string> Names(const fs::path& AFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(AFolder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(TempFilesAtSignal, EachEndingSignalRemovesTheFileInWorkAndEndsWithItsStatus) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A new folder for each signal keeps a file left by one signal from showing up in the next
        // pass.
        TTempDir dir;
        const pid_t child = StartProgram(KVADERON_TEMP_FILE_HOLDER, {(dir / "target.tif").string()}, -1, {});
        int status = 0;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls every millisecond until the child's file appears, the child ends on its own
        // (WNOHANG reaps it and sets ended), or 30 seconds pass. The folder check runs first, so
        // once the file exists no wait is done.
        while (Names(dir.Path()).empty() && !(ended = waitpid(child, &status, WNOHANG) == child) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(ended) << "the program ended before its file was made";
        ASSERT_EQ(Names(dir.Path()).size(), 1u) << "one temporary file in work";
        // rfind with start 0 tests only whether the name begins with the prefix; it returns 0 when
        // it does.
        EXPECT_EQ(Names(dir.Path())[0].rfind(".kvaderon-", 0), 0u) << Names(dir.Path())[0];
        ASSERT_EQ(::kill(child, signal), 0);
        // The expected exit code is 128 plus the signal number, so signal 15 gives 143.
        EXPECT_EQ(WaitForProgram(child), 128 + signal);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{});
    }
}

} // namespace
} // namespace kvaderon::test
