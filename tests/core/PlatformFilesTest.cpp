/*
 * Tests the platform file layer against the real file system inside a temporary folder. It covers
 * writing, reading, permissions and times; refusing anything that is not a regular file; the
 * Russian error texts; the two rename modes; the step order of the no-replace rename fallback,
 * driven by injected steps; and temporary files created beside a target. ErrorOf turns a thrown
 * ESystemError into its code, so each case compares codes instead of catching.
 */
#include "core/platform/FileIO.h"
#include "core/platform/RenameSteps.h"
#include "core/platform/SystemError.h"
#include "core/run/TempFiles.h"
#include "core/text/PathText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"
#include "tests/support/platform/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace kvaderon {
namespace {

using namespace test;
namespace fs = std::filesystem;
using platform::SystemFileSystem;
using platform::TRenameMode;

// Returns the code of the ESystemError the action throws, or an empty code when it throws none;
// other exceptions pass through.
std::error_code ErrorOf(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const platform::ESystemError& error) {
        return error.Code();
    }
    return {};
}

TEST(SystemFileSystem, WritesReadsAndKeepsPermissionsAndTimes) {
    TTempDir dir;
    auto& files = SystemFileSystem();
    {
        // 0640 is octal. The second write at offset 2 replaces "cd", which leaves "abXYef".
        auto file = files.CreateNew(dir / "new", 0640);
        file->WriteAt(0, "abcdef", 6);
        file->WriteAt(2, "XY", 2);
        // The second of the two times is read back below as the modification time.
        file->SetTimes({1000000000LL * 86400, 1000000000LL * 86400 * 2 + 5000});
        file->Close();
    }
    EXPECT_EQ(ReadFile(dir / "new"), (TBytes{'a', 'b', 'X', 'Y', 'e', 'f'}));
    auto file = files.OpenRead(dir / "new");
    const platform::TFileInfo info = file->Info();
    EXPECT_EQ(info.Size, 6u);
    // Permission bits are checked only where the platform has them.
    if (HasPermissionBits()) {
        EXPECT_EQ(info.Permissions, 0640u);
    }
    EXPECT_EQ(info.Times.Modification, 1000000000LL * 86400 * 2 + 5000);
    char buffer[8] = {};
    // ReadAt returns the count it read: from offset 4 of a 6-byte file only 2 of the 8 requested
    // bytes come back.
    EXPECT_EQ(file->ReadAt(4, buffer, sizeof buffer), 2u) << "a read past the end is short";
    EXPECT_EQ(std::string(buffer, 2), "ef");
    // ReadExactly throws when fewer bytes are available than asked: 3 from offset 4 finds only 2.
    EXPECT_THROW(platform::ReadExactly(*file, 4, buffer, 3, dir / "new"), platform::ESystemError);
    file->Close();

    // CreateNew refuses a path that already exists and reports file_exists.
    EXPECT_EQ(ErrorOf([&] { files.CreateNew(dir / "new", 0600); }), std::errc::file_exists);
}

TEST(SystemFileSystem, OpensOnlyRegularFilesAndNeverWaitsOnAFifo) {
    TTempDir dir;
    fs::create_directory(dir / "folder");
    // Each path that is not a regular file is paired with the code OpenRead must give; the null
    // device gives no_such_device.
    std::vector<std::pair<fs::path, std::errc>> notFiles{{dir / "folder", std::errc::is_a_directory},
                                                         {dir / "missing", std::errc::no_such_file_or_directory},
                                                         {NullDevice(), std::errc::no_such_device}};
    // The fifo case is added only where MakeFifo succeeds. Opening it must fail with
    // no_such_device, not wait for a writer.
    if (MakeFifo(dir / "fifo"))
        notFiles.push_back({dir / "fifo", std::errc::no_such_device});
    for (const auto& [notAFile, error] : notFiles) {
        SCOPED_TRACE(PathToUtf8(notAFile));
        EXPECT_EQ(ErrorOf([&] { SystemFileSystem().OpenRead(notAFile); }), error);
    }
}

TEST(SystemError, EveryReasonTheProgramCanMeetIsRussian) {
    // Every code listed must map to a non-empty text with no Latin letter.
    const std::errc codes[] = {
        std::errc::bad_file_descriptor,
        std::errc::broken_pipe,
        std::errc::no_space_on_device,
        std::errc::io_error,
        std::errc::interrupted,
        std::errc::resource_unavailable_try_again,
        std::errc::no_such_device_or_address,
        std::errc::not_supported,
        std::errc::function_not_supported,
        std::errc::invalid_seek,
        std::errc::too_many_links,
        std::errc::directory_not_empty,
        std::errc::connection_reset,
        std::errc::timed_out,
        std::errc::no_lock_available,
        std::errc::is_a_directory,
        std::errc::no_such_device,
        std::errc::file_too_large,
        std::errc::read_only_file_system,
    };
    for (const std::errc code : codes) {
        const std::string text = platform::SystemErrorText(std::make_error_code(code));
        SCOPED_TRACE(text);
        EXPECT_FALSE(text.empty());
        // In the default C locale, isalpha is true only for ASCII letters, so the bytes of
        // Cyrillic UTF-8 text (all 0x80 and above) are not counted and any Latin letter fails the
        // case.
        EXPECT_EQ(std::count_if(text.begin(), text.end(),
                                [](char AChar) { return std::isalpha(static_cast<unsigned char>(AChar)); }),
                  0)
            << "a Latin letter";
    }
    EXPECT_EQ(platform::SystemErrorText(std::make_error_code(std::errc::bad_file_descriptor)),
              "Неверный дескриптор файла (поток закрыт)");
    // A code with no text of its own falls back to a generic text that carries the number.
    EXPECT_EQ(platform::SystemErrorText({7777, std::generic_category()}), "Системная ошибка 7777");
}

TEST(SystemFileSystem, RenameReplacesOnlyWhenAsked) {
    TTempDir dir;
    WriteFile(dir / "a", {1});
    WriteFile(dir / "b", {2});
    // A no-replace rename onto the existing b fails with file_exists and leaves b's own byte in
    // place.
    EXPECT_EQ(ErrorOf([&] { SystemFileSystem().Rename(dir / "a", dir / "b", TRenameMode::rmNoReplace); }),
              std::errc::file_exists);
    EXPECT_EQ(ReadFile(dir / "b"), TBytes{2});
    SystemFileSystem().Rename(dir / "a", dir / "b", TRenameMode::rmReplace);
    EXPECT_EQ(ReadFile(dir / "b"), TBytes{1});
    // A no-replace rename onto a free name succeeds, which leaves c as the only file.
    SystemFileSystem().Rename(dir / "b", dir / "c", TRenameMode::rmNoReplace);
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"c"});
}

// The no-replace rename on file systems that lack the atomic call, hard links, or both.
TEST(RenameWithoutReplacing, FallsBackStepByStepAndNeverReplaces) {
    // These codes model the step results: invalid_argument for an unsupported atomic call and
    // operation_not_permitted for a file system without hard links.
    const auto unsupported = std::make_error_code(std::errc::invalid_argument);
    const auto noLinks = std::make_error_code(std::errc::operation_not_permitted);
    const auto exists = std::make_error_code(std::errc::file_exists);
    const auto full = std::make_error_code(std::errc::no_space_on_device);
    struct TCase {
        const char* Name;
        std::error_code Atomic, Link;
        bool TargetExists;
        std::error_code Expected;
        std::string Steps;
    };
    // Steps records which callbacks ran, in order. Any atomic result other than unsupported ends
    // the run at once. After an unsupported atomic call a successful link is followed by the third
    // step, and a link error of file_exists ends the run. A refused link leads to the existence
    // check: with the target absent the fifth step runs (n, l, e, r) and the rename succeeds; with
    // the target present it stops after e with file_exists.
    const std::vector<TCase> cases = {
        {"atomic call", {}, {}, false, {}, "n"},
        {"atomic call finds the target", exists, {}, true, exists, "n"},
        {"atomic call fails otherwise", full, {}, false, full, "n"},
        {"hard link", unsupported, {}, false, {}, "nlu"},
        {"hard link finds the target", unsupported, exists, true, exists, "nl"},
        {"neither, target absent", unsupported, noLinks, false, {}, "nler"},
        {"neither, target present", unsupported, noLinks, true, exists, "nle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string steps;
        const std::error_code result = platform::RenameWithoutReplacing({
            [&] {
                steps += 'n';
                return c.Atomic;
            },
            [&] {
                steps += 'l';
                return c.Link;
            },
            [&] {
                steps += 'u';
                return std::error_code();
            },
            [&] {
                steps += 'e';
                return c.TargetExists;
            },
            [&] {
                steps += 'r';
                return std::error_code();
            },
        });
        EXPECT_EQ(result, c.Expected);
        EXPECT_EQ(steps, c.Steps);
    }
}

TEST(CreateTempFileBeside, FixedLengthNamesBesideTheTargetAndFailuresNameTheTarget) {
    TTempDir dir;
    const std::string longName(200, 'x');
    // A 200-character target name and "b" get temporary names of equal length, in the target's
    // folder and distinct from each other.
    TTempFile first = CreateTempFileBeside(SystemFileSystem(), dir / longName, 0600);
    TTempFile second = CreateTempFileBeside(SystemFileSystem(), dir / "b", 0600);
    EXPECT_EQ(first.Path.parent_path(), dir.Path());
    EXPECT_EQ(first.Path.filename().string().size(), second.Path.filename().string().size());
    EXPECT_NE(first.Path, second.Path);
    // Both files are removed here and then passed to ForgetTempFile.
    for (const auto& temp : {first.Path, second.Path}) {
        SystemFileSystem().Remove(temp);
        ForgetTempFile(temp);
    }
    try {
        // The folder "no" does not exist, so creation fails, and the message names the target
        // path, not the temporary name.
        CreateTempFileBeside(SystemFileSystem(), dir / "no" / "x", 0600);
        FAIL();
    } catch (const platform::ESystemError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Не удалось создать файл " + PathToUtf8(dir / "no" / "x") + ": Файл или папка не найдены");
    }
}

} // namespace
} // namespace kvaderon
