// The inverter and the analyzer on files that fail, shrink or grow under them.
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/platform/SystemError.h"
#include "core/run/TempFiles.h"
#include "core/settings/IniFile.h"
#include "core/text/PathText.h"
#include "tests/core/InverterTestSupport.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/MemoryFileSystem.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Both paths exist only in the in-memory file system of each test.
const fs::path input = "/scans/in.tif";
const fs::path target = "/out/in.tif";

// Three chunks of the stream and more, with an alpha channel so that pixels straddle chunks.
TBytes LargeFile(std::uint32_t AHeight = 300) {
    // Four samples per pixel, one of them an extra sample, so pixel boundaries do not line up with
    // chunk boundaries.
    TImageLayout layout;
    layout.SamplesPerPixel = 4;
    layout.Photometric = 2;
    layout.ExtraSamples = {2};
    layout.Width = 333;
    layout.Height = AHeight;
    layout.StripsPerPlane = 7;
    return BuildImage(layout).Build();
}

// Every system error the inverter raises for this input starts with this text naming the input
// path.
std::string Prefix() {
    return "Системная ошибка при обработке " + PathToUtf8(input) + ": ";
}

// For each option set and each fault, call 1, then 2, and so on is made to fail. The loop ends at
// the first call number at which the inversion succeeds.
TEST(FileFaults, EveryFailingCallOfTheInverterLeavesInputAndTargetAsTheyWere) {
    const TBytes file = LargeFile();
    const TBytes expected = InvertBytes(file).Output;
    ASSERT_FALSE(expected.empty());
    // Plain, reading the written copy back, and that with the digests' thread.
    const TInversionOptions optionSets[] = {{true, false, false}, {true, true, false}, {true, true, true}};
    for (const TInversionOptions& options : optionSets) {
        for (const TFault fault : Faults) {
            for (std::size_t call = 1;; ++call) {
                SCOPED_TRACE(testing::Message()
                             << "call " << call << (fault.AndAfter ? " and after" : "")
                             << (options.Verify ? ", verify" : "") << (options.Hash ? ", hash" : ""));
                TMemoryFileSystem files;
                files.Write(input, file);
                // Read-only bits and fixed times on the input let the successful run check what
                // carries over to the target.
                files.Node(input).Permissions = 0444;
                files.Node(input).Times = {123456789, 987654321};
                // The target already holds three bytes, so a failed run can be shown to leave it
                // unchanged.
                files.Write(target, {'o', 'l', 'd'});
                // File-system call number call fails with fault.Error; fault.AndAfter extends the
                // failure to the calls after it.
                files.FailCall(call, fault.Error, fault.AndAfter);
                try {
                    TTIFFInverterSingle(files).Invert(input, target, options);
                } catch (const ETIFFError& failure) {
                    const std::string message = failure.what();
                    // A full disk at the temporary file's creation is the destination's failure.
                    if (dynamic_cast<const EDestinationRefused*>(&failure) == nullptr) {
                        EXPECT_EQ(message.rfind(Prefix(), 0), 0u) << message;
                    } else {
                        EXPECT_EQ(fault.Error, std::errc::no_space_on_device) << message;
                    }
                    // Whatever the message's form, it must contain the system text of the injected
                    // error.
                    EXPECT_NE(message.find(platform::SystemErrorText(std::make_error_code(fault.Error))),
                              std::string::npos)
                        << message;
                    EXPECT_EQ(files.Node(input).Bytes, file);
                    EXPECT_EQ(files.Node(target).Bytes, (TBytes{'o', 'l', 'd'}));
                    ExpectOnlyNamedTemporaryFilesLeft(files, {PathToUtf8(target), PathToUtf8(input)}, {message});
                    // Every file opened before the failure must be closed by the time the
                    // exception arrives.
                    EXPECT_EQ(files.OpenFiles(), 0);
                    continue;
                }
                EXPECT_EQ(files.Node(target).Bytes, expected);
                // The input's 0444 plus the owner's 0200 (read and write) gives 0644.
                EXPECT_EQ(files.Node(target).Permissions, 0644u) << "the input's bits and the owner's read and write";
                EXPECT_EQ(files.Node(target).Times.Access, 123456789);
                EXPECT_EQ(files.Node(target).Times.Modification, 987654321);
                // Success only after call ten means at least ten earlier call numbers were each
                // tested as a failure.
                EXPECT_GT(call, 10u) << "too few calls for a streamed pass";
                break;
            }
        }
    }
}

TEST(FileFaults, EveryFailingCallOfASettingsSaveLeavesTheOldFile) {
    const fs::path settings = "/config/kvaderon.ini";
    const std::string before = "; by hand\n[Files]\nPrefix=old\n";
    for (const TFault fault : Faults) {
        for (std::size_t call = 1;; ++call) {
            SCOPED_TRACE(testing::Message() << "call " << call << (fault.AndAfter ? " and after" : ""));
            TMemoryFileSystem files;
            files.Write(settings, TBytes(before.begin(), before.end()));
            // 0640 must survive the save, which the successful branch checks.
            files.Node(settings).Permissions = 0640;
            TIniFile ini(settings, files);
            ini.WriteString("Files", "Prefix", "new");
            files.FailCall(call, fault.Error, fault.AndAfter);
            try {
                ini.UpdateFile();
            } catch (const platform::ESystemError& failure) {
                const std::string message = failure.what();
                // Unlike the inverter's, this message starts with the system error text itself,
                // with no path prefix.
                EXPECT_EQ(message.rfind(platform::SystemErrorText(std::make_error_code(fault.Error)), 0), 0u)
                    << message;
                EXPECT_EQ(files.Node(settings).Bytes, TBytes(before.begin(), before.end()));
                ExpectOnlyNamedTemporaryFilesLeft(files, {PathToUtf8(settings)}, {message});
                EXPECT_EQ(files.OpenFiles(), 0);
                continue;
            }
            // With 0 as the call number, the read-back below runs without an injected failure.
            files.FailCall(0, fault.Error);
            // The hand-written comment and the section survive; only the value changes.
            EXPECT_EQ(TIniFile(settings, files).Text(), "; by hand\n[Files]\nPrefix=new\n");
            EXPECT_EQ(files.Node(settings).Permissions, 0640u);
            // After a successful save only the settings file exists, so no temporary file is left
            // behind.
            EXPECT_EQ(files.Paths(), std::vector<std::string>{PathToUtf8(settings)});
            EXPECT_GT(call, 4u) << "too few calls for a save through a temporary file";
            break;
        }
    }
}

// The hook fires before each file-system call. It rewrites the input exactly once: at the first
// call where two files are open, that is, while the copy is streaming.
TEST(FileFaults, AnInputThatShrinksOrGrowsDuringTheCopyIsAnError) {
    const TBytes file = LargeFile();
    struct TCase {
        const char* Name;
        std::size_t NewSize;
        std::string Reason;
    };
    // Shrinking by 1000 bytes and growing by a single byte are each reported with their own
    // reason.
    const std::vector<TCase> cases = {
        {"shrinks", file.size() - 1000, "Файл стал короче во время чтения: " + PathToUtf8(input)},
        {"grows", file.size() + 1, "Файл стал длиннее во время чтения: " + PathToUtf8(input)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryFileSystem files;
        files.Write(input, file);
        bool changed = false;
        files.BeforeCall = [&](std::size_t) {
            if (!changed && files.OpenFiles() == 2) { // the input and the temporary file: streaming
                changed = true;
                TBytes bytes = file;
                bytes.resize(c.NewSize);
                files.Write(input, bytes);
            }
        };
        try {
            TTIFFInverterSingle(files).InvertTIFF16Bit(input, target, true);
            ADD_FAILURE() << "succeeded";
        } catch (const ETIFFError& failure) {
            EXPECT_EQ(std::string(failure.what()), Prefix() + c.Reason);
        }
        // Neither a target nor a temporary file remains after either change.
        EXPECT_EQ(files.Paths(), std::vector<std::string>{PathToUtf8(input)});
    }
}

// The analyzer raises nothing; each injected error shows up in result.Error. The loop ends at the
// first call number that no longer fails.
TEST(FileFaults, EveryFailingCallOfTheAnalyzerEndsInTheResult) {
    const TBytes file = LargeFile();
    for (const bool andAfter : {false, true}) {
        for (std::size_t call = 1;; ++call) {
            SCOPED_TRACE(testing::Message() << "call " << call << (andAfter ? " and after" : ""));
            TMemoryFileSystem files;
            files.Write(input, file);
            files.FailCall(call, std::errc::io_error, andAfter);
            const TBitDepthResult result =
                TTIFFBitDepthAnalyzer(files).AnalyzeBitDepth(input, TAnalysisMode::amPrecise);
            EXPECT_EQ(files.OpenFiles(), 0);
            if (result.Error.empty()) {
                EXPECT_TRUE(result.IsActually16Bit);
                break;
            }
            EXPECT_FALSE(result.IsActually8Bit || result.IsActually16Bit);
            EXPECT_TRUE(result.Retry) << "a failing disk is worth a retry";
            // Which of the two messages appears depends on whether the failed call was the open or
            // a read.
            EXPECT_TRUE(result.Error == "Не удалось открыть файл: " + PathToUtf8(input) ||
                        result.Error == "Ошибка при анализе: Не удалось прочитать файл " + PathToUtf8(input) +
                                            ": Ошибка ввода-вывода")
                << result.Error;
        }
    }
}

// The test runs on a real directory, because the shortening happens through std::filesystem from
// the progress callback.
TEST(FileFaults, AFileShortenedDuringTheAnalysisIsAnError) {
    TTempDir dir;
    WriteFile(dir / "scan.tif", LargeFile(3000)); // far more than the readers read ahead
    std::error_code refused;                      // Windows lets no one shorten a file the analyzer holds open
    const TBitDepthResult result =
        TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
            .AnalyzeBitDepthWithProgress(dir / "scan.tif", TAnalysisMode::amPrecise,
                                         [&](int) { fs::resize_file(dir / "scan.tif", 1000, refused); });
    // When the resize is refused, the file keeps its size and the analysis must finish without
    // error.
    if (refused) {
        EXPECT_EQ(result.Error, "");
        return;
    }
    EXPECT_EQ(result.Error, "Ошибка при анализе: Файл стал короче во время чтения: " + PathToUtf8(dir / "scan.tif"));
    EXPECT_FALSE(result.IsActually8Bit || result.IsActually16Bit);
}

} // namespace
} // namespace kvaderon

namespace kvaderon {
namespace {

// The rwx bits of the input are ORed with 0600, then masked by the umask. Setuid, setgid and
// sticky bits are dropped. For example, 06777 under 077 gives 0777 & ~077 = 0700, and 0000 under 0
// gives 0600.
TEST(PositivePermissions, TheInputsReadWriteExecuteBitsPlusTheOwnersLessTheUmask) {
    const struct {
        std::uint32_t Input;
        std::uint32_t Umask;
        std::uint32_t Positive;
    } cases[] = {
        {06777, 077, 0700}, {06777, 0, 0777},  {01755, 022, 0755}, {0444, 0, 0644},
        {0444, 022, 0644},  {0640, 027, 0640}, {0000, 0, 0600},    {04711, 0, 0711},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.Input << " under umask " << c.Umask);
        test::TMemoryFileSystem files;
        files.Write(input, RgbImage().Build());
        files.Node(input).Permissions = c.Input;
        files.Umask = c.Umask;
        TTIFFInverterSingle(files).InvertTIFF16Bit(input, target, true);
        EXPECT_EQ(files.Node(target).Permissions, c.Positive);
    }
}

} // namespace
} // namespace kvaderon
