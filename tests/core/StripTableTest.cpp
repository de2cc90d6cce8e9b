// The strip table's own rules, through the inverter and the analyzer alike.
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "tests/core/InverterTestSupport.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

using namespace test;

// Expected reasons, compared word for word with the inverter's error after its first ": " and with
// the analyzer's reason or error.
const std::string pastTheEnd = "Полоса изображения выходит за конец файла (файл обрезан или повреждён)";
const std::string overHeader = "Полоса изображения заходит на заголовок или каталог тегов (файл повреждён)";
const std::string overlap = "Полосы изображения перекрываются (файл повреждён)";
const std::string planarCount = "Некорректная структура planar TIFF: StripCount не кратен SamplesPerPixel";

// Eight samples at offset 8..24 and the IFD right after them, then the arrays that do not fit
// into their entries (the strip table's, when it has two strips or more); the table is set by hand.
// Offsets turns the file's size and the IFD's first and end offsets into the table's offsets.
using TOffsets =
    std::function<std::vector<std::uint32_t>(std::uint32_t ASize, std::uint32_t AIFD, std::uint32_t AIFDEnd)>;

struct TTableCase {
    const char* Name;
    TOffsets Offsets;
    std::vector<std::uint32_t> Counts;
    std::string Reason; // empty: accepted
    // 2 makes TableFile build a planar image with two samples per pixel.
    std::uint16_t Planar = 1;
    bool PartsMessage = false; // an error of the analysis, not a rejection
};

// Builds the file twice: first with placeholder offsets, to learn the file's size and the IFD's
// first and end offsets, then with the offsets the case computes from them.
TBytes TableFile(const TTableCase& ACase) {
    TImageLayout layout;
    layout.Height = 1;
    layout.Planar = ACase.Planar;
    // Planar files take two samples per pixel and width 4, interleaved ones one sample and width
    // 8, so both hold eight samples.
    layout.SamplesPerPixel = ACase.Planar == 2 ? 2 : 1;
    layout.Width = ACase.Planar == 2 ? 4 : 8;
    TTiffBuilder builder = BuildImage(layout);
    // Every table has the same length, so the file's size and IFD offset do not depend on its values.
    builder.Set(tagStripOffsets, dtLong, std::vector<std::uint32_t>(ACase.Counts.size(), 8));
    builder.Set(tagStripByteCounts, dtLong, ACase.Counts);
    const TBytes probe = builder.Build();
    // The IFD offset from header bytes 4..7, read as little-endian; the top byte is widened to 32
    // bits before the shift by 24, since an int shifted that far overflows once the byte is 0x80
    // or more.
    const std::uint32_t ifd = probe[4] | probe[5] << 8 | probe[6] << 16 | std::uint32_t(probe[7]) << 24;
    // A 2-byte entry count, 12 bytes per entry, then the 4-byte next-IFD offset: with 11 entries
    // the end is ifd + 2 + 132 + 4 = ifd + 138.
    const std::uint32_t ifdEnd = ifd + 2 + 12 * (probe[ifd] | probe[ifd + 1] << 8) + 4;
    builder.Set(tagStripOffsets, dtLong, ACase.Offsets(std::uint32_t(probe.size()), ifd, ifdEnd));
    return builder.Build();
}

TEST(StripTable, RefusedAlikeByInverterAndAnalyzerInTheirOrder) {
    // Wraps a fixed list of offsets into a TOffsets that ignores the file's size and the IFD.
    auto fixed = [](std::vector<std::uint32_t> AOffsets) {
        return [AOffsets](std::uint32_t, std::uint32_t, std::uint32_t) { return AOffsets; };
    };
    // Adjacent strips, a strip ending right where the IFD begins and strips at one offset with one
    // length are accepted; with several faults in one table, past-the-end wins over overlap, and
    // so does the header; offset 0xFFFFFFF0 with count 0x20 wraps to 0x10 in 32 bits and must
    // still count as past the end.
    const std::vector<TTableCase> cases = {
        {"adjacent strips", fixed({8, 16}), {8, 8}, ""},
        {"strip ending where the IFD begins", fixed({8}), {16}, ""},
        {"strip over the byte counts at the end of the file",
         [](std::uint32_t ASize, std::uint32_t, std::uint32_t) {
             // With two strips the byte counts lie after the IFD at the file's end, so the last
             // two bytes belong to that array.
             return std::vector<std::uint32_t>{8, ASize - 2};
         },
         {8, 2},
         overHeader},
        {"identical strips", fixed({8, 8, 16}), {8, 8, 8}, ""},
        {"offset past the end", fixed({8, 100000}), {4, 4}, pastTheEnd},
        {"one byte past the end",
         [](std::uint32_t ASize, std::uint32_t, std::uint32_t) {
             // A count of 2 from one byte before the end runs one byte past it.
             return std::vector<std::uint32_t>{8, ASize - 1};
         },
         {4, 2},
         pastTheEnd},
        {"offset + count wrapping 32 bits", fixed({0xFFFFFFF0u, 8}), {0x20, 2}, pastTheEnd},
        {"over the header", fixed({6}), {4}, overHeader},
        {"over the entry count",
         [](std::uint32_t, std::uint32_t AIFD, std::uint32_t) { return std::vector<std::uint32_t>{AIFD - 2}; },
         {4},
         overHeader},
        {"over the next-IFD offset",
         [](std::uint32_t, std::uint32_t, std::uint32_t AIFDEnd) {
             // The strip's first byte is the last byte of the next-IFD offset.
             return std::vector<std::uint32_t>{8, AIFDEnd - 1};
         },
         {4, 2},
         overHeader},
        {"partial overlap", fixed({8, 12}), {8, 8}, overlap},
        {"one inside another", fixed({8, 10}), {16, 4}, overlap},
        {"same offset, other length", fixed({8, 8}), {16, 4}, overlap},
        {"overlap across the table", fixed({20, 8, 18}), {4, 8, 4}, overlap},
        {"past the end comes before overlap", fixed({8, 10, 100000}), {8, 8, 4}, pastTheEnd},
        {"the header comes before overlap", fixed({4, 8, 10}), {4, 8, 4}, overHeader},
        {"the planar count keeps its message", fixed({8, 10, 100000}), {8, 8, 4}, planarCount, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes file = TableFile(c);
        // Each file goes to both the inverter and the analyzer, which must agree on the reason.
        const TInversion inversion = InvertBytes(file);
        const auto copy = ExactCopy(file);
        const TBitDepthResult analysis = TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
                                             .AnalyzeBytes(copy.get(), file.size(), TAnalysisMode::amPrecise);
        if (c.Reason.empty()) {
            EXPECT_EQ(inversion.Error, "");
            EXPECT_EQ(analysis.Error, "");
            continue;
        }
        const std::size_t reasonAt = inversion.Error.find(": ");
        // Everything after the first ": " is compared, or the whole error when it has none.
        EXPECT_EQ(inversion.Error.substr(reasonAt == std::string::npos ? 0 : reasonAt + 2), c.Reason);
        // A refused file produces no output.
        EXPECT_TRUE(inversion.Output.empty());
        // The planar count case has three strips for two samples per pixel; the analyzer reports
        // it as its plain Error, with no rejection prefix.
        if (c.PartsMessage) {
            EXPECT_EQ(analysis.Error, c.Reason);
            continue;
        }
        // A rejection fills RejectionReason, puts the rejection text before it in Error, clears
        // the structure and gives no verdict.
        EXPECT_EQ(analysis.RejectionReason, c.Reason);
        EXPECT_EQ(analysis.Error, "Файл отклонен: " + c.Reason);
        EXPECT_EQ(analysis.StripCount, 0) << "a rejection leaves the structure cleared";
        EXPECT_FALSE(analysis.IsActually16Bit || analysis.IsActually8Bit);
    }
}

TEST(StripTable, IdenticalStripsAreScannedOnceAndCountedInTheTotals) {
    TImageLayout layout;
    layout.Width = 2;
    layout.Height = 1;
    layout.Samples = {0x0101, 0x1234};
    TTiffBuilder builder = BuildImage(layout);
    // Three strips all at offset 8 with 4 bytes each, three copies of the same two samples.
    builder.Set(tagStripOffsets, dtLong, {8, 8, 8});
    builder.Set(tagStripByteCounts, dtLong, {4, 4, 4});
    std::vector<int> progress;
    const TBytes file = builder.Build();
    const TBitDepthResult scanned = TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
                                        .AnalyzeBytes(file.data(), file.size(), TAnalysisMode::amPrecise,
                                                      [&](int APercent) { progress.push_back(APercent); });
    EXPECT_EQ(scanned.Error, "");
    EXPECT_EQ(scanned.StripCount, 3);
    // TotalSamples counts each copy, 3 × 2 = 6, while TotalPixels follows the 2 × 1 image and the
    // unique list holds each value once.
    EXPECT_EQ(scanned.TotalSamples, 6);
    EXPECT_EQ(scanned.TotalPixels, 2);
    EXPECT_EQ(scanned.UniqueValues, (std::vector<std::uint16_t>{0x0101, 0x1234}));
    EXPECT_EQ(progress, std::vector<int>{0}) << "only the first of the three is scanned";
}

} // namespace
} // namespace kvaderon
