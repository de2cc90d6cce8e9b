// What the fault tests share: the faults an in-memory file system injects at its n-th call, and
// what a failed write may leave behind.
//
// A loop over n = 1, 2, ... fails each call in turn, but which call is the n-th is not the same
// from run to run: the chunk reader reads ahead on its own thread and the digests run on theirs,
// so their calls interleave with the writer's in whatever order the threads take. Each n is still
// one order a real run can take; a loop ends at the first n past the last call made, and its
// checks hold for every failing call, so the nondeterminism shuffles which faults a run meets,
// never what a fault may leave.
#pragma once

#include "core/text/PathText.h"
#include "tests/support/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace kvaderon::test {

// One failing call, and a failing call after which every call fails (a disk gone away, so that
// removing the temporary file fails too).
struct TFault {
    std::errc Error;
    bool AndAfter;
};
inline constexpr TFault Faults[] = {
    {std::errc::no_space_on_device, false},
    {std::errc::io_error, false},
    {std::errc::io_error, true},
};

// The files that were there, and only those temporary files whose removal failed too, each named
// by one of the failure messages.
inline void ExpectOnlyNamedTemporaryFilesLeft(const TMemoryFileSystem& AFiles, const std::vector<std::string>& AKept,
                                              const std::vector<std::string>& AMessages) {
    const auto named = [&](const std::string& AMessage, const std::string& APath) {
        return AMessage.find("Временный файл не удалён: " + APath) != std::string::npos;
    };
    // Compared as paths: on Windows /out/a.tif and \out\a.tif name one file.
    const auto kept = [&](const std::string& APath) {
        return std::any_of(AKept.begin(), AKept.end(),
                           [&](const std::string& AKeptPath) { return Utf8ToPath(AKeptPath) == Utf8ToPath(APath); });
    };
    std::vector<std::string> extra;
    for (const std::string& path : AFiles.Paths())
        if (!kept(path))
            extra.push_back(path);
    for (const std::string& path : extra)
        EXPECT_TRUE(std::any_of(AMessages.begin(), AMessages.end(),
                                [&](const std::string& AMessage) { return named(AMessage, path); }))
            << "left and not named: " << path;
    for (const std::string& message : AMessages) {
        const bool namesATemporaryFile = message.find(".kvaderon") != std::string::npos;
        EXPECT_TRUE(
            !namesATemporaryFile ||
            std::any_of(extra.begin(), extra.end(), [&](const std::string& APath) { return named(message, APath); }))
            << "names a temporary file that is gone: " << message;
    }
}

} // namespace kvaderon::test
