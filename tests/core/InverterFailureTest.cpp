/*
 * Runs TTIFFInverterSingle::InvertTIFF16Bit on real files in a temporary folder. FailureOf turns
 * each run into the text of its ETIFFError, or into "<succeeded>" when nothing is thrown. Wrapped
 * builds the expected text: a fixed Russian prefix, the input path in UTF-8 and the reason. The
 * tests check these points. A failure leaves the input, any earlier output and the folder listing
 * unchanged. The same file under another name is refused as output. A read-only input gives a
 * writable output with the input's modification time. An existing target is replaced only when the
 * fourth argument allows it. Long Cyrillic names work.
 */
#include "core/text/PathText.h"
#include "tests/core/InverterTestSupport.h"
#include "tests/support/platform/NonRegularFiles.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

using namespace test;
namespace fs = std::filesystem;

// An interleaved RGB image; every other layout field keeps its default.
TBytes GoodFile() {
    TImageLayout layout;
    layout.SamplesPerPixel = 3;
    layout.Photometric = 2;
    return BuildImage(layout).Build();
}

// Only ETIFFError is caught; any other exception passes to the test.
std::string FailureOf(const fs::path& AInput, const fs::path& AOutput) {
    try {
        TTIFFInverterSingle(kvaderon::platform::SystemFileSystem()).InvertTIFF16Bit(AInput, AOutput, true);
    } catch (const ETIFFError& error) {
        return error.what();
    }
    return "<succeeded>";
}

std::string Wrapped(const fs::path& AInput, const std::string& AReason) {
    return "Системная ошибка при обработке " + PathToUtf8(AInput) + ": " + AReason;
}

struct TFailureCase {
    const char* Name;
    TBytes Input;
    std::string Reason; // the text after the file name; a prefix when it ends with "*"
};

TEST(InvertTIFF16Bit, FailureLeavesNoOutputAndTheEarlierTargetAndInputIntact) {
    TImageLayout planar;
    planar.SamplesPerPixel = 3;
    planar.Planar = 2;
    planar.StripsPerPlane = 1;
    TTiffBuilder sevenStrips = BuildImage(planar);
    // Seven strips over three planes is not a multiple of SamplesPerPixel, so the planar check
    // refuses it.
    sevenStrips.Set(tagStripOffsets, dtLong, {8, 8, 8, 8, 8, 8, 8});
    sevenStrips.Set(tagStripByteCounts, dtLong, {2, 2, 2, 2, 2, 2, 2});
    TTiffBuilder planarZero = BuildImage(planar);
    // A SamplesPerPixel of zero is refused in both planar and interleaved layouts with the same
    // reason.
    planarZero.Set(tagSamplesPerPixel, dtShort, {0});
    TTiffBuilder chunkyZero = BuildImage(TImageLayout{});
    chunkyZero.Set(tagSamplesPerPixel, dtShort, {0});
    TTiffBuilder eightBit = BuildImage(TImageLayout{});
    // Only BitsPerSample changes, so the refusal names 8 bits per sample.
    eightBit.Set(tagBitsPerSample, dtShort, {8});

    const std::vector<TFailureCase> cases = {
        {"refused structure", eightBit.Build(), "Поддерживается только 16-битный TIFF. Получено 8 бит на сэмпл"},
        {"planar strips not a multiple", sevenStrips.Build(),
         "Некорректная структура planar TIFF: StripCount не кратен SamplesPerPixel"},
        {"planar, no samples per pixel", planarZero.Build(),
         "Некорректное значение SamplesPerPixel = 0 (деление на ноль)"},
        {"interleaved, no samples per pixel", chunkyZero.Build(),
         "Некорректное значение SamplesPerPixel = 0 (деление на ноль)"},
        {"empty input", {}, "Файл слишком мал для TIFF"},
        {"too small", {'I', 'I', 42}, "Файл слишком мал для TIFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "in.tif", c.Input);
        // An older output file is put in place so the test can show that each failure leaves it as
        // it was.
        WriteFile(dir / "out.tif", {'o', 'l', 'd'});
        const std::string message = FailureOf(dir / "in.tif", dir / "out.tif");
        // rfind(..., 0) == 0 holds only when the message starts with the expected text, so a
        // reason ending in "*" is checked as a prefix.
        if (c.Reason.back() == '*')
            EXPECT_EQ(message.rfind(Wrapped(dir / "in.tif", c.Reason.substr(0, c.Reason.size() - 1)), 0), 0u)
                << message;
        else
            EXPECT_EQ(message, Wrapped(dir / "in.tif", c.Reason));
        EXPECT_EQ(ReadFile(dir / "in.tif"), c.Input);
        EXPECT_EQ(ReadFile(dir / "out.tif"), (TBytes{'o', 'l', 'd'}));
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"in.tif", "out.tif"})) << "a temporary file was left";
    }
}

TEST(InvertTIFF16Bit, MissingInputOrFolderIsReportedWithTheirPaths) {
    TTempDir dir;
    // A missing input gives its path twice: once in the wrapper and once in the reason.
    EXPECT_EQ(FailureOf(dir / "none.tif", dir / "out.tif"),
              Wrapped(dir / "none.tif", "Файл не существует: " + PathToUtf8(dir / "none.tif")));
    fs::create_directory(dir / "folder.tif");
    const std::string folder = "Указан путь к папке, а не к файлу: ";
    const std::string special = "Это не обычный файл (канал, устройство или сокет): ";
    // A folder and the null device each get their own refusal. A FIFO is added only where MakeFifo
    // can create one.
    std::vector<std::pair<fs::path, std::string>> notFiles{{dir / "folder.tif", folder}, {NullDevice(), special}};
    if (MakeFifo(dir / "fifo.tif"))
        notFiles.push_back({dir / "fifo.tif", special});
    for (const auto& [notAFile, refusal] : notFiles)
        EXPECT_EQ(FailureOf(notAFile, dir / "out.tif"), Wrapped(notAFile, refusal + PathToUtf8(notAFile)));

    WriteFile(dir / "in.tif", GoodFile());
    const fs::path target = dir / "missing" / "out.tif";
    const std::string message = FailureOf(dir / "in.tif", target);
    // The missing output folder is not created. The message names the target, and the listing
    // below has no "missing" entry.
    EXPECT_NE(message.find(PathToUtf8(target)), std::string::npos) << message;
    EXPECT_NE(message.find("Файл или папка не найдены"), std::string::npos) << message;
    std::vector<std::string> names{"folder.tif", "in.tif"};
    if (notFiles.size() > 2)
        names.insert(names.begin(), "fifo.tif");
    EXPECT_EQ(dir.FileNames(), names);
}

TEST(InvertTIFF16Bit, RefusesTheSameFileUnderAnyNameWithoutTouchingIt) {
    TTempDir dir;
    const TBytes input = GoodFile();
    WriteFile(dir / "in.tif", input);
    fs::create_directory(dir / "sub");
    fs::create_hard_link(dir / "in.tif", dir / "hard.tif");
    // The same file reached through "sub/.." and through a hard link must be refused just like its
    // own name.
    std::vector<fs::path> sameFiles = {dir / "in.tif", dir / "sub" / ".." / "in.tif", dir / "hard.tif"};
    // Windows lets only administrators and its developer mode make links (Wine none at all).
    std::error_code linkRefused;
    fs::create_symlink(dir / "in.tif", dir / "link.tif", linkRefused);
    if (!linkRefused)
        sameFiles.push_back(dir / "link.tif");
    for (const auto& output : sameFiles) {
        const std::string message = FailureOf(dir / "in.tif", output);
        EXPECT_EQ(message, Wrapped(dir / "in.tif",
                                   "Входной и выходной пути указывают на один и тот же файл: " + PathToUtf8(output)));
        // The input must be unchanged after every refusal.
        EXPECT_EQ(ReadFile(dir / "in.tif"), input);
    }
    std::vector<std::string> names{"hard.tif", "in.tif", "sub"};
    if (!linkRefused)
        names.insert(names.begin() + 2, "link.tif");
    EXPECT_EQ(dir.FileNames(), names);
}

TEST(InvertTIFF16Bit, ReadOnlyInputGivesWritableOutputWithItsModificationTime) {
    TTempDir dir;
    const TBytes input = GoodFile();
    WriteFile(dir / "in.tif", input);
    // Moving the time 240 hours back keeps the copied time apart from the current one.
    const auto past = fs::last_write_time(dir / "in.tif") - std::chrono::hours(240);
    fs::last_write_time(dir / "in.tif", past);
    fs::permissions(dir / "in.tif", fs::perms::owner_read | fs::perms::group_read);
    // The permissions are read back as the system stores them, so the later comparison holds where
    // only a read-only attribute exists.
    const fs::perms readOnly = fs::status(dir / "in.tif").permissions(); // Windows: its read-only attribute

    ASSERT_TRUE(TTIFFInverterSingle(kvaderon::platform::SystemFileSystem())
                    .InvertTIFF16Bit(dir / "in.tif", dir / "out.tif", true));
    EXPECT_EQ(ReadFile(dir / "in.tif"), input);
    EXPECT_EQ(fs::status(dir / "in.tif").permissions(), readOnly);
    EXPECT_EQ(fs::last_write_time(dir / "in.tif"), past);
    EXPECT_EQ(fs::last_write_time(dir / "out.tif"), past);
    // The output must be writable by its owner even though the input is read-only.
    EXPECT_NE(fs::status(dir / "out.tif").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_NE(ReadFile(dir / "out.tif"), input);
}

TEST(InvertTIFF16Bit, ReplacesAnExistingTargetOnlyWhenOverwritingWasChosen) {
    TTempDir dir;
    WriteFile(dir / "in.tif", GoodFile());
    WriteFile(dir / "out.tif", {'o', 'l', 'd'});
    // Without the fourth argument, an existing target makes the write fail with the target's path
    // in the message, and the old bytes stay.
    EXPECT_EQ(
        FailureOf(dir / "in.tif", dir / "out.tif"),
        Wrapped(dir / "in.tif", "Не удалось записать файл " + PathToUtf8(dir / "out.tif") + ": Файл уже существует"));
    EXPECT_EQ(ReadFile(dir / "out.tif"), (TBytes{'o', 'l', 'd'}));
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"in.tif", "out.tif"}));

    ASSERT_TRUE(TTIFFInverterSingle(kvaderon::platform::SystemFileSystem())
                    .InvertTIFF16Bit(dir / "in.tif", dir / "out.tif", true, true));
    // Inversion changes bytes in place, so the output is exactly as long as the input.
    EXPECT_EQ(ReadFile(dir / "out.tif").size(), GoodFile().size());
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"in.tif", "out.tif"}));
}

TEST(InvertTIFF16Bit, LongCyrillicNamesWork) {
    TTempDir dir;
    std::string name;
    // Each "ж" adds two bytes, so the loop stops at 236 bytes. With ".tif" added, the name is 240
    // bytes of UTF-8.
    while (name.size() < 236)
        name += "ж";
    const fs::path input = dir.Path() / Utf8ToPath(name + ".tif");
    fs::create_directory(dir / "out");
    const fs::path output = dir.Path() / "out" / Utf8ToPath(name + ".tif");
    WriteFile(input, GoodFile());
    ASSERT_TRUE(TTIFFInverterSingle(kvaderon::platform::SystemFileSystem()).InvertTIFF16Bit(input, output, true));
    EXPECT_EQ(ReadFile(output).size(), GoodFile().size());
}

} // namespace
} // namespace kvaderon
