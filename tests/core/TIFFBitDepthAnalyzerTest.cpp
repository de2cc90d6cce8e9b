/*
 * Checks TTIFFBitDepthAnalyzer on TIFF files that TTiffBuilder builds from a TImageLayout, each
 * written to a temporary directory and analysed from disk. AnalyzeFile is the path most tests
 * take: it backdates the file, runs AnalyzeBitDepthWithProgress and checks that neither the bytes
 * nor the modification time changed. The verdict tests need at least 16 distinct values, which
 * Filler tops up; the others cover the file facts, which samples count as alpha, strips of odd
 * length, of no bytes or at one place, long files and files read in many pieces, the depth-only
 * mode against the precise one, progress reports, and the errors of bad structures and unreadable
 * paths.
 */
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "core/text/PathText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"
#include "tests/support/platform/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace kvaderon {
namespace {

using namespace test;
namespace fs = std::filesystem;
using TValues = std::vector<std::uint16_t>;

// Short names for the two modes the tests run.
constexpr auto amPrecise = TAnalysisMode::amPrecise;
constexpr auto amDepthOnly = TAnalysisMode::amDepthOnly;

// Analyses the bytes as a file and checks that the file's bytes and modification time are
// untouched.
TBitDepthResult AnalyzeFile(const TBytes& ABytes, TAnalysisMode AMode = amPrecise,
                            const TAnalysisProgress& AUpdateProgress = {}) {
    // A new temporary directory per call, so no file outlives the analysis it was made for.
    TTempDir dir;
    const fs::path path = dir / "scan.tif";
    WriteFile(path, ABytes);
    // The time is set 30 hours back, so that any write, which would stamp the current time, shows
    // as a changed time.
    const auto stamp = fs::last_write_time(path) - std::chrono::hours(30);
    fs::last_write_time(path, stamp);
    const TBitDepthResult result = TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
                                       .AnalyzeBitDepthWithProgress(path, AMode, AUpdateProgress);
    EXPECT_EQ(ReadFile(path), ABytes) << "the file was changed";
    EXPECT_EQ(fs::last_write_time(path), stamp) << "the file's modification time was changed";
    return result;
}

// One row of gray samples, one pixel per sample; ABigEndian picks the byte order.
TImageLayout GrayImage(TValues ASamples, bool ABigEndian = false) {
    TImageLayout layout;
    layout.BigEndian = ABigEndian;
    layout.Width = std::uint32_t(ASamples.size());
    layout.Height = 1;
    layout.Samples = std::move(ASamples);
    return layout;
}

// One row of pixels under photometric 2; the width is the sample count divided by
// ASamplesPerPixel, so 6 samples of 3 give a width of 2.
TImageLayout ColorImage(std::uint16_t ASamplesPerPixel, TValues ASamples, std::uint16_t APlanar = 1) {
    TImageLayout layout;
    layout.SamplesPerPixel = ASamplesPerPixel;
    layout.Photometric = 2;
    layout.Planar = APlanar;
    layout.Width = std::uint32_t(ASamples.size() / ASamplesPerPixel);
    layout.Height = 1;
    layout.Samples = std::move(ASamples);
    return layout;
}

// A failure fills Error but leaves RejectionReason empty and gives no verdict, which tells it
// apart from a rejection.
void ExpectFailure(const TBitDepthResult& AResult, const std::string& AError) {
    EXPECT_EQ(AResult.Error, AError);
    EXPECT_EQ(AResult.RejectionReason, "");
    EXPECT_FALSE(AResult.IsActually8Bit);
    EXPECT_FALSE(AResult.IsActually16Bit);
}

// Fourteen more values that keep a pattern: with them every case has the 16 distinct values a
// verdict needs.
TValues Filler(std::uint16_t AFirst, std::uint16_t AStep, std::uint16_t ACount = 14) {
    // Values AFirst, AFirst + AStep, ... up to ACount of them, wrapped to 16 bits by the cast.
    TValues values;
    for (std::uint16_t i = 0; i < ACount; ++i)
        values.push_back(std::uint16_t(AFirst + i * AStep));
    return values;
}

// lowByte is 0x10..0x1D, all below 0x100; times257 is 0x0404, 0x0505, ..., 0x1111, all multiples
// of 257; underFF is 0xFF01..0xFF0E, all in 0xFF00..0xFFFF, so each keeps the pattern of the cases
// it fills.
const TValues lowByte = Filler(0x10, 1);
const TValues times257 = Filler(0x0404, 0x0101);
const TValues underFF = Filler(0xFF01, 1);

struct TVerdictCase {
    const char* Name;
    TValues Samples;
    TValues Fill; // appended to the samples
    bool Is8Bit;
    bool IsSignExtendedSuspicious;
    std::uint16_t Min;
    std::uint16_t Max;
    // The cases fit the 1-based position of the highest set bit of Max: 0xFF gives 8, 0x1111 gives
    // 13, 0xABCD gives 16.
    std::int32_t HighBit;
};

TEST(AnalyzeBitDepth, VerdictsAndStatisticsInBothByteOrders) {
    // A replicated value lies within 1 of a multiple of 257: 0x0100 is 257 − 1 and 0xFEFF is
    // 0xFEFE + 1, but 0x00FF is 2 below 257 and 0x0103 is 2 above, and one such value among
    // replicated ones gives 16-bit; values all in 0xFF00..0xFFFF give 16-bit with
    // IsSignExtendedSuspicious, and 0xFEFF breaks that range.
    const std::vector<TVerdictCase> cases = {
        {"real 16-bit", {0x1234, 0x0000, 0xABCD, 0x1234}, times257, false, false, 0, 0xABCD, 16},
        {"zero-extended", {0x007F, 0x00FF, 0x0001, 0x00FF}, lowByte, true, false, 1, 0xFF, 8},
        {"replicated up to 0x0100", {0x0000, 0x0100}, times257, true, false, 0, 0x1111, 13},
        {"replicated", {0x0000, 0x0101, 0xFFFF, 0x8080}, times257, true, false, 0, 0xFFFF, 16},
        {"replicated give or take 1", {0xFEFF, 0x0102, 0x0100, 0x0001, 0x0000}, times257, true, false, 0, 0xFEFF, 16},
        {"0x00FF is two below 257", {0x00FF, 0x0101}, times257, false, false, 0xFF, 0x1111, 13},
        {"one 0x1234 among replicated", {0x0101, 0x0202, 0x1234, 0x0303}, times257, false, false, 0x101, 0x1234, 13},
        {"two above a multiple of 257", {0x0101, 0x0103}, times257, false, false, 0x101, 0x1111, 13},
        {"wholly in 0xFF00-0xFFFF", {0xFF10, 0xFFFF, 0xFF00}, underFF, false, true, 0xFF00, 0xFFFF, 16},
        {"0xFEFF is not in 0xFF00-0xFFFF", {0xFF10, 0xFEFF}, underFF, false, false, 0xFEFF, 0xFF10, 16},
    };
    // Each case runs on a little-endian (II) and a big-endian (MM) file.
    for (bool bigEndian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (bigEndian ? ", MM" : ", II"));
            TValues samples = c.Samples;
            samples.insert(samples.end(), c.Fill.begin(), c.Fill.end());
            // Distinct values in order of first appearance, the order UniqueValues must have.
            TValues unique;
            for (std::uint16_t value : samples)
                if (std::find(unique.begin(), unique.end(), value) == unique.end())
                    unique.push_back(value);
            // Guards the fill: with fewer than 16 distinct values the analyzer gives no verdict,
            // and the case would test the wrong rule.
            ASSERT_GE(unique.size(), 16u);
            const TBitDepthResult result = AnalyzeFile(BuildImage(GrayImage(samples, bigEndian)).Build());
            EXPECT_EQ(result.Error, "");
            EXPECT_FALSE(result.IsInconclusive);
            EXPECT_EQ(result.IsActually8Bit, c.Is8Bit);
            // A conclusive verdict sets exactly one of the two flags.
            EXPECT_EQ(result.IsActually16Bit, !c.Is8Bit);
            EXPECT_EQ(result.IsSignExtendedSuspicious, c.IsSignExtendedSuspicious);
            EXPECT_EQ(result.MinValue, c.Min);
            EXPECT_EQ(result.MaxValue, c.Max);
            EXPECT_EQ(result.HighBit, c.HighBit);
            EXPECT_EQ(result.UniqueValues, unique);
            EXPECT_EQ(result.UniqueValueCount, std::int32_t(unique.size()));
            // BigEndian reports the byte order the file was written in.
            EXPECT_EQ(result.BigEndian, bigEndian);
        }
    }
}

// A flat chart or a black frame says nothing about the bit depth: neither flag is set, whatever
// pattern its few values share; the statistics are still given.
TEST(AnalyzeBitDepth, FewerThanSixteenValuesGiveNoVerdict) {
    const std::vector<std::pair<const char*, TValues>> cases = {
        {"all zero", {0, 0, 0}},
        {"all 0xFFFF", {0xFFFF, 0xFFFF}},
        {"flat 0x1234", TValues(40, 0x1234)},
        {"12 values of 16 bits", Filler(0x1234, 0x0FFF, 12)},
        {"no sample at all", {}},
    };
    for (const auto& [name, samples] : cases) {
        SCOPED_TRACE(name);
        // GrayImage is given at least one sample to build; the sampleless case is then replaced by
        // a file whose strip holds 0 bytes.
        TBytes bytes = BuildImage(GrayImage(samples.empty() ? TValues{0} : samples)).Build();
        if (samples.empty())
            bytes = ChangedRgbImage([](TTiffBuilder& ABuilder) { ABuilder.Set(tagStripByteCounts, dtLong, {0}); });
        const TBitDepthResult result = AnalyzeFile(bytes);
        EXPECT_EQ(result.Error, "");
        EXPECT_TRUE(result.IsInconclusive);
        EXPECT_FALSE(result.IsActually8Bit || result.IsActually16Bit || result.IsSignExtendedSuspicious);
    }
    // Twelve 16-bit values plus four small ones make exactly 16 distinct values, the fewest that
    // give a verdict.
    TValues sixteen = Filler(0x1234, 0x0FFF, 12);
    sixteen.push_back(0x0001);
    sixteen.push_back(0x0002);
    sixteen.push_back(0x0003);
    sixteen.push_back(0x0004);
    EXPECT_TRUE(AnalyzeFile(BuildImage(GrayImage(sixteen)).Build()).IsActually16Bit);
}

TEST(AnalyzeBitDepth, FillsTheFileFacts) {
    // Four samples per pixel over 6 × 5 pixels: 120 samples, every one 0x0101.
    TImageLayout layout = ColorImage(4, TValues(4 * 6 * 5, 0x0101));
    layout.Width = 6;
    layout.Height = 5;
    // The fourth sample of each pixel is marked as alpha.
    layout.ExtraSamples = {2};
    layout.StripsPerPlane = 3;
    TTiffBuilder builder = BuildImage(layout);
    // A second IFD, referenced through the SubIFDs tag, is what HasThumbnail reports.
    builder.Set(tagSubIFDs, dtLong, {builder.AddIFD(ThumbnailEntries(builder, 8, 3))});
    const TBitDepthResult result = AnalyzeFile(builder.Build());
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(result.ImageWidth, 6);
    EXPECT_EQ(result.ImageHeight, 5);
    EXPECT_EQ(result.BitsPerSample, 16);
    EXPECT_EQ(result.Compression, 1);
    EXPECT_EQ(result.SamplesPerPixel, 4);
    EXPECT_EQ(result.StripCount, 3);
    EXPECT_FALSE(result.BigEndian);
    EXPECT_EQ(result.PhotometricInterpretation, 2);
    EXPECT_EQ(result.ExtraSamples, TValues{2});
    EXPECT_EQ(result.PlanarConfiguration, 1);
    EXPECT_TRUE(result.HasThumbnail);
    EXPECT_EQ(result.TotalSamples, 120); // alpha samples count here
    // TotalPixels is width × height, 6 × 5.
    EXPECT_EQ(result.TotalPixels, 30);
}

struct TAlphaCase {
    const char* Name;
    std::uint16_t SamplesPerPixel;
    std::uint16_t Photometric;
    TValues ExtraSamples;
    std::uint16_t Planar;
    TValues Samples;
    TValues Unique;
};

TEST(AnalyzeBitDepth, AlphaSamplesAreNotCounted) {
    const std::uint16_t a = 0x1234; // an alpha value that would make the file 16-bit
    // ExtraSamples 1 or 2 mark the last sample as alpha and 0 does not; with no ExtraSamples, four
    // samples under photometric 2 or two under photometric 1 are taken as carrying alpha, three
    // under photometric 2 are not; in the planar case the alpha is the whole last plane.
    const std::vector<TAlphaCase> cases = {
        {"RGBA, ExtraSamples 2", 4, 2, {2}, 1, {1, 2, 3, a, 4, 5, 6, a}, {1, 2, 3, 4, 5, 6}},
        {"RGBA, ExtraSamples 1", 4, 2, {1}, 1, {1, 2, 3, a, 4, 5, 6, a}, {1, 2, 3, 4, 5, 6}},
        {"RGBA, ExtraSamples 0 counts the fourth", 4, 2, {0}, 1, {1, 2, 3, a, 4, 5, 6, a}, {1, 2, 3, a, 4, 5, 6}},
        {"RGBA by photometric", 4, 2, {}, 1, {1, 2, 3, a, 4, 5, 6, a}, {1, 2, 3, 4, 5, 6}},
        {"gray and alpha by photometric", 2, 1, {}, 1, {7, a, 8, a, 9, a}, {7, 8, 9}},
        {"RGB without alpha", 3, 2, {}, 1, {1, 2, a, 4, 5, 6}, {1, 2, a, 4, 5, 6}},
        {"planar RGBA, alpha plane skipped", 4, 2, {2}, 2, {1, 2, 3, 4, 5, 6, a, a}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImageLayout layout = ColorImage(c.SamplesPerPixel, c.Samples, c.Planar);
        layout.Photometric = c.Photometric;
        layout.ExtraSamples = c.ExtraSamples;
        const TBitDepthResult result = AnalyzeFile(BuildImage(layout).Build());
        EXPECT_EQ(result.Error, "");
        EXPECT_EQ(result.UniqueValues, c.Unique);
        // With alpha left out, the largest value is the last of each expected list; with it
        // counted, 0x1234 is the largest.
        const bool alphaCounted = std::find(c.Unique.begin(), c.Unique.end(), a) != c.Unique.end();
        EXPECT_EQ(result.MaxValue, alphaCounted ? a : c.Unique.back());
    }
}

// A file of strips given as raw bytes, each placed with its own offset and byte count.
struct TStrip {
    // The strip's own bytes, which StripFile adds to the file.
    TBytes Bytes;
    std::optional<std::uint32_t> Offset; // instead of the place of the bytes
    // Replaces the byte count, which is otherwise the length of Bytes.
    std::optional<std::uint32_t> ByteCount;
};

// A strip placed wherever the builder puts its bytes.
TStrip Strip(TBytes ABytes) {
    return {std::move(ABytes), std::nullopt, std::nullopt};
}

// A strip with no bytes of its own, pointing to AOffset with AByteCount wherever that is.
TStrip PlacedStrip(std::uint32_t AOffset, std::uint32_t AByteCount) {
    return {{}, AOffset, AByteCount};
}

// Keeps the image's other tags and replaces its strip table with one entry per TStrip; a strip's
// bytes go into the file even when Offset or ByteCount change where its entry points.
TTiffBuilder StripFile(std::uint16_t ASamplesPerPixel, const std::vector<TStrip>& AStrips) {
    TImageLayout layout = GrayImage({0});
    layout.SamplesPerPixel = ASamplesPerPixel;
    // Four samples per pixel make an RGB file, so the fourth sample counts as alpha by the rules
    // tested above.
    layout.Photometric = ASamplesPerPixel == 4 ? 2 : 1;
    TTiffBuilder builder = BuildImage(layout);
    std::vector<std::uint32_t> offsets, counts;
    for (const TStrip& strip : AStrips) {
        const std::uint32_t at = builder.AddBlob(strip.Bytes);
        offsets.push_back(strip.Offset.value_or(at));
        counts.push_back(strip.ByteCount.value_or(std::uint32_t(strip.Bytes.size())));
    }
    builder.Set(tagStripOffsets, dtLong, offsets).Set(tagStripByteCounts, dtLong, counts);
    return builder;
}

TEST(AnalyzeBitDepth, OddStripLengthIgnoresTheLastByte) {
    // Read in pairs across strips, the odd byte would make 0x2299 or 0x9922.
    const TBitDepthResult result =
        AnalyzeFile(StripFile(1, {Strip({0x11, 0x00, 0x22, 0x00, 0x99}), Strip({0x22, 0x00})}).Build());
    EXPECT_EQ(result.Error, "");
    // The first strip gives 0x0011 and 0x0022 and drops 0x99; the second gives 0x0022 again.
    EXPECT_EQ(result.UniqueValues, (TValues{0x11, 0x22}));
    EXPECT_EQ(result.TotalSamples, 3); // (5 + 2) div 2
}

TEST(AnalyzeBitDepth, EveryStripStartsAtChannelZero) {
    // RGBA: the first strip holds one pixel and a lone red sample; the second strip's alpha is its
    // fourth.
    TTiffBuilder builder =
        StripFile(4, {Strip({1, 0, 2, 0, 3, 0, 0x34, 0x12, 4, 0}), Strip({5, 0, 6, 0, 7, 0, 0x34, 0x12})});
    builder.Set(tagExtraSamples, dtShort, {2});
    const TBitDepthResult result = AnalyzeFile(builder.Build());
    // 0x1234 is only ever alpha; if the second strip went on where the first stopped, at green, 5,
    // 6 and 7 would land on green, blue and alpha and its 0x1234 on red, so 7 would be missing and
    // 0x1234 listed.
    EXPECT_EQ(result.UniqueValues, (TValues{1, 2, 3, 4, 5, 6, 7}));
    // The alpha channel gets no entry in Channels.
    ASSERT_EQ(result.Channels.size(), 3u);
    EXPECT_EQ(result.Channels[0].DistinctValues, 3); // 1, 4 and 5
    EXPECT_EQ(result.Channels[0].MaxValue, 5);
}

TEST(AnalyzeBitDepth, StripsOfNoBytesAreIgnoredWhereverTheyPoint) {
    // Built once with four strips so that its size can place the strips below; the empty
    // PlacedStrip entries keep the same number of table entries.
    const TBytes probe =
        StripFile(1, {Strip({0x10, 0}), PlacedStrip(0, 0), PlacedStrip(0, 0), PlacedStrip(0, 0)}).Build();
    const auto size = std::uint32_t(probe.size());
    struct TCase {
        const char* Name;
        std::uint32_t GoodBytes; // of the first strip
        TValues Unique;
    };
    const std::vector<TCase> cases = {
        {"one strip with bytes among them", 2, {0x10}},
        {"no strip with bytes", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStrip good = Strip({0x10, 0});
        // With 0 the first strip holds bytes but claims none, so none of the four strips is read.
        good.ByteCount = c.GoodBytes;
        // Past the end, over the header, over the IFD: nothing to read, nothing to refuse.
        TTiffBuilder builder =
            StripFile(1, {good, PlacedStrip(size + 100, 0), PlacedStrip(2, 0), PlacedStrip(size - 4, 0)});
        // The places computed from size only mean what the case names if the file keeps that size.
        ASSERT_EQ(builder.Build().size(), size);
        std::vector<int> progress;
        const TBitDepthResult result =
            AnalyzeFile(builder.Build(), amPrecise, [&](int APercent) { progress.push_back(APercent); });
        EXPECT_EQ(result.Error, "");
        EXPECT_EQ(result.UniqueValues, c.Unique);
        // StripCount counts every entry of the table, read or not.
        EXPECT_EQ(result.StripCount, 4);
        EXPECT_EQ(result.TotalSamples, c.GoodBytes / 2);
        EXPECT_EQ(progress.size(), c.Unique.size()) << "only scanned strips report progress";
        if (c.Unique.empty()) {
            // With nothing read, MinValue and MaxValue keep 65535 and 0, the values they start
            // from.
            EXPECT_EQ(result.MinValue, 65535);
            EXPECT_EQ(result.MaxValue, 0);
            EXPECT_EQ(result.HighBit, 0);
            EXPECT_EQ(result.UniqueValueCount, 0);
            EXPECT_TRUE(result.IsInconclusive);
        }
    }
}

TValues RandomSamples(std::size_t ACount, std::uint16_t AMask) {
    // A fixed seed makes the samples the same on every run; AMask limits them, 0x0FFF to 12 bits.
    std::mt19937 random(7);
    TValues samples(ACount);
    for (auto& sample : samples)
        sample = std::uint16_t(random() & AMask);
    return samples;
}

TEST(AnalyzeBitDepth, LongStripsGiveEveryValueInOrderOfFirstAppearance) {
    // Long enough for the block-wise test of known values; a strip length that is no multiple of 4.
    TValues samples = RandomSamples(3 * 3331, 0x0FFF);
    // One value above the 12-bit mask makes MaxValue and the 16-bit verdict certain.
    samples[2000] = 0xF123;
    TValues unique;
    for (std::uint16_t sample : samples)
        if (std::find(unique.begin(), unique.end(), sample) == unique.end())
            unique.push_back(sample);
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        TImageLayout layout = ColorImage(3, samples);
        layout.BigEndian = bigEndian;
        layout.StripsPerPlane = 3;
        const TBitDepthResult result = AnalyzeFile(BuildImage(layout).Build());
        EXPECT_EQ(result.UniqueValues, unique);
        EXPECT_EQ(result.MinValue, *std::min_element(samples.begin(), samples.end()));
        EXPECT_EQ(result.MaxValue, 0xF123);
        EXPECT_TRUE(result.IsActually16Bit);
    }
}

// Files larger than the pieces the samples are read ahead in: one strip cut into several pieces,
// and many small strips gathered into each piece; a planar alpha plane, never counted, among them.
TEST(AnalyzeBitDepth, FilesReadInManyPiecesGiveEveryValueInOrder) {
    struct TCase {
        const char* Name;
        std::uint16_t Planar;
        std::uint32_t StripsPerPlane;
    };
    const std::vector<TCase> cases = {
        {"interleaved, one strip", 1, 1},
        {"interleaved, many strips", 1, 700},
        {"planar, many strips", 2, 300},
    };
    // 180000 pixels of four samples each: 720000 samples, 1.44 million bytes at two bytes a
    // sample.
    const std::size_t pixels = 180000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImageLayout layout = ColorImage(4, RandomSamples(4 * pixels, 0xFFFF), c.Planar);
        layout.ExtraSamples = {2};
        // One row per strip: 180000 / 700 is 257 pixels per row, so the samples are cut to 4 × 700
        // × 257 = 719600; 180000 / 300 is exactly 600.
        layout.Height = c.StripsPerPlane;
        layout.Width = std::uint32_t(pixels / c.StripsPerPlane);
        layout.Samples.resize(std::size_t(4) * layout.Width * layout.Height);
        layout.StripsPerPlane = c.StripsPerPlane;
        TValues unique;
        // A table over all 65536 values marks what is already listed.
        std::vector<bool> seen(65536);
        const std::size_t planeSamples = std::size_t(layout.Width) * layout.Height;
        for (std::size_t i = 0; i < layout.Samples.size(); ++i) {
            // Planar files hold the alpha in the fourth plane, index 3; interleaved files in every
            // fourth sample.
            const bool alpha = c.Planar == 2 ? i / planeSamples == 3 : i % 4 == 3;
            const std::uint16_t sample = layout.Samples[i];
            if (!alpha && !seen[sample]) {
                seen[sample] = true;
                unique.push_back(sample);
            }
        }
        // Every distinct non-alpha value must come back in order of first appearance, however the
        // reading splits the file.
        const TBitDepthResult result = AnalyzeFile(BuildImage(layout).Build());
        EXPECT_EQ(result.Error, "");
        EXPECT_EQ(result.UniqueValues, unique);
    }
}

TEST(AnalyzeBitDepth, DepthOnlyAgreesWithPreciseWithoutTheList) {
    struct TCase {
        const char* Name;
        TImageLayout Layout;
    };
    // Planar, four strips per plane, so the depth-only mode is tried on planes as well.
    TImageLayout planar = ColorImage(3, RandomSamples(3 * 4000, 0xFFFF), 2);
    planar.StripsPerPlane = 4;
    // The 200000-pixel cases are the ones whose names speak of counting in two halves; 0xFFF0
    // keeps the low four bits of every sample zero.
    const std::vector<TCase> cases = {
        {"interleaved 16-bit", ColorImage(3, RandomSamples(3 * 4000, 0xFFFF))},
        {"interleaved zero-extended", ColorImage(3, RandomSamples(3 * 4000, 0x00FF))},
        {"planar 16-bit", planar},
        {"interleaved 16-bit, counted in two halves", ColorImage(3, RandomSamples(3 * 200000, 0xFFFF))},
        {"interleaved 12-bit, counted in two halves", ColorImage(3, RandomSamples(3 * 200000, 0xFFF0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes file = BuildImage(c.Layout).Build();
        const TBitDepthResult precise = AnalyzeFile(file, amPrecise);
        const TBitDepthResult depthOnly = AnalyzeFile(file, amDepthOnly);
        EXPECT_EQ(precise.Error, "");
        EXPECT_EQ(depthOnly.Error, "");
        EXPECT_EQ(depthOnly.IsActually8Bit, precise.IsActually8Bit);
        EXPECT_EQ(depthOnly.IsActually16Bit, precise.IsActually16Bit);
        EXPECT_EQ(depthOnly.IsSignExtendedSuspicious, precise.IsSignExtendedSuspicious);
        EXPECT_EQ(depthOnly.MinValue, precise.MinValue);
        EXPECT_EQ(depthOnly.MaxValue, precise.MaxValue);
        EXPECT_EQ(depthOnly.UniqueValueCount, precise.UniqueValueCount);
        // The precise mode lists every distinct value and gives HighBit; the depth-only mode gives
        // the same count, range and verdict but leaves the list empty and HighBit 0.
        EXPECT_EQ(precise.UniqueValues.size(), std::size_t(precise.UniqueValueCount));
        EXPECT_GT(precise.HighBit, 0);
        EXPECT_EQ(depthOnly.HighBit, 0);
        EXPECT_TRUE(depthOnly.UniqueValues.empty());
    }
}

TEST(AnalyzeBitDepth, PlanarScanCountsEverySample) {
    // Two strips per plane. 0x1234 clears all three patterns early on; the statistics still
    // describe every sample, as in the interleaved scan.
    const TValues samples = {
        0x0001, 0x1234, 0x5555, 0x6666, // red, strip 0
        0x0007, 0x7777, 0x8888, 0x9999, // red, strip 1
        0x000A, 0xAAAA, 0xBBBB, 0xCCCC, // green
        0x000D, 0xDDDD, 0xEEEE, 0xEEEE, // green
        0x000F, 0x0F0F, 0x0F0F, 0x0F0F, // blue
        0x0011, 0x1111, 0x1111, 0x1111, // blue
    };
    TImageLayout planar = ColorImage(3, samples, 2);
    planar.StripsPerPlane = 2;
    // 24 samples with 0xEEEE twice and 0x0F0F and 0x1111 three times each: 24 − 1 − 2 − 2 = 19
    // distinct values, listed plane by plane and strip by strip.
    const TBitDepthResult complete16 = AnalyzeFile(BuildImage(planar).Build());
    EXPECT_EQ(complete16.Error, "");
    EXPECT_EQ(complete16.UniqueValues,
              (TValues{0x0001, 0x1234, 0x5555, 0x6666, 0x0007, 0x7777, 0x8888, 0x9999, 0x000A, 0xAAAA, 0xBBBB, 0xCCCC,
                       0x000D, 0xDDDD, 0xEEEE, 0x000F, 0x0F0F, 0x0011, 0x1111}));
    EXPECT_EQ(complete16.MinValue, 1);
    EXPECT_EQ(complete16.MaxValue, 0xEEEE);
    EXPECT_TRUE(complete16.IsActually16Bit);

    // The interleaved scan looks at every sample.
    const TBitDepthResult interleaved = AnalyzeFile(BuildImage(ColorImage(3, samples)).Build());
    // Interleaved, the same 24 samples give the same 19 values and the same maximum.
    EXPECT_EQ(interleaved.UniqueValueCount, 19);
    EXPECT_EQ(interleaved.MaxValue, 0xEEEE);

    // While a pattern holds, the planar scan reads on.
    TValues widened(samples.size());
    for (std::size_t i = 0; i < widened.size(); ++i)
        widened[i] = std::uint16_t(257 * (i % 200));
    planar.Samples = widened;
    const TBitDepthResult complete = AnalyzeFile(BuildImage(planar).Build());
    // All 24 are listed, so the planar scan read every strip, and the verdict is 8-bit.
    EXPECT_EQ(complete.UniqueValues, widened);
    EXPECT_TRUE(complete.IsActually8Bit);
}

struct TProgressCase {
    const char* Name;
    TImageLayout Layout;
    std::vector<int> Expected;
};

// The values AValue(0) up to AValue(ACount − 1), in that order.
std::vector<int> Sequence(int ACount, std::function<int(int)> AValue) {
    std::vector<int> values;
    for (int i = 0; i < ACount; ++i)
        values.push_back(AValue(i));
    return values;
}

// Width AStripsPerPlane, one row, every sample 0x0101, with AStripsPerPlane strips per plane.
TImageLayout StripsImage(std::uint32_t AStripsPerPlane, std::uint16_t ASamplesPerPixel = 1, std::uint16_t APlanar = 1) {
    TImageLayout layout =
        ColorImage(ASamplesPerPixel, TValues(std::size_t(AStripsPerPlane) * ASamplesPerPixel, 0x0101), APlanar);
    layout.StripsPerPlane = AStripsPerPlane;
    return layout;
}

// 2000 x 200 pixels: enough samples to be counted in two halves at once.
TImageLayout WideStrips(std::uint32_t AStripsPerPlane, std::uint16_t ASamplesPerPixel, std::uint16_t APlanar = 1) {
    TImageLayout layout = StripsImage(AStripsPerPlane, ASamplesPerPixel, APlanar);
    layout.Width = 2000;
    layout.Height = 200;
    layout.Samples = {};
    return layout;
}

TEST(AnalyzeBitDepthWithProgress, ReportsAfterEveryStepthScannedStrip) {
    // Interleaved reports use the 0-based index of the strip just scanned: strip k of N gives k ×
    // 100 / N, every strip for 150 (0, 0, 1, 2, ...), only strips 9, 19, ..., 999 for 1000; planar
    // reports count the strips scanned over the strips they divide by, so 1, 2, 3, 4 of 4 give 25,
    // 50, 75, 100, and the fifth and sixth strips of planar RGB stay at 100.
    const std::vector<TProgressCase> cases = {
        {"one strip", StripsImage(1), {0}},
        {"150 strips, every strip", StripsImage(150), Sequence(150, [](int i) { return i * 100 / 150; })},
        {"1000 strips, every 10th", StripsImage(1000), Sequence(100, [](int i) { return (10 * i + 9) * 100 / 1000; })},
        {"planar RGB divides by two planes, capped", StripsImage(2, 3, 2), {25, 50, 75, 100, 100, 100}},
        {"planar gray divides by its one plane", StripsImage(4, 1, 2), {25, 50, 75, 100}},
        {"counted in two halves, every 2nd strip in order", WideStrips(200, 1),
         Sequence(100, [](int i) { return (2 * i + 1) * 100 / 200; })},
        {"planar RGB counted in two halves", WideStrips(2, 3, 2), {25, 50, 75, 100, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int> progress;
        const TBitDepthResult result =
            AnalyzeFile(BuildImage(c.Layout).Build(), amPrecise, [&](int APercent) { progress.push_back(APercent); });
        EXPECT_EQ(result.Error, "");
        EXPECT_EQ(progress, c.Expected);
    }
}

// Width 0 makes width × height 0, so TotalPixels comes from the samples instead: 30 samples / 3
// per pixel = 10.
TEST(AnalyzeBitDepth, TotalPixelsFromSamplesWhenASideIsZero) {
    TImageLayout layout = ColorImage(3, TValues(3 * 10, 0x0101));
    layout.Width = 0;
    const TBitDepthResult result = AnalyzeFile(BuildImage(layout).Build());
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(result.TotalSamples, 30);
    EXPECT_EQ(result.TotalPixels, 10);
}

TEST(AnalyzeBitDepth, ReportsEachFailureInTheResult) {
    TImageLayout fiveStrips = ColorImage(3, TValues(15, 0x0101), 2);
    // Five strips for three planes are no multiple of SamplesPerPixel; the table is replaced by
    // hand after building.
    fiveStrips.StripsPerPlane = 1;
    TTiffBuilder fiveStripFile = BuildImage(fiveStrips);
    fiveStripFile.Set(tagStripOffsets, dtLong, {8, 10, 12, 14, 16}).Set(tagStripByteCounts, dtLong, {2, 2, 2, 2, 2});

    TTiffBuilder planar3 = BuildImage(ColorImage(3, TValues(6, 0x0101)));
    // 3 is no planar configuration the analyzer supports.
    planar3.Set(tagPlanarConfiguration, dtShort, {3});

    TImageLayout zeroSamples = GrayImage({0x0101, 0x0202});
    // SamplesPerPixel 0 makes the division by the samples per pixel fail, in the interleaved and
    // the planar scan alike.
    zeroSamples.SamplesPerPixel = 0;
    TImageLayout zeroSamplesNoWidth = zeroSamples;
    zeroSamplesNoWidth.Width = 0;
    TImageLayout zeroSamplesPlanar = zeroSamples;
    zeroSamplesPlanar.Planar = 2;
    zeroSamplesPlanar.StripsPerPlane = 1;
    TTiffBuilder zeroPlanarFile = BuildImage(zeroSamplesPlanar);
    zeroPlanarFile.Set(tagStripOffsets, dtLong, {8}).Set(tagStripByteCounts, dtLong, {4});

    struct TCase {
        const char* Name;
        TBytes File;
        std::string Error;
        std::int64_t TotalPixels;
    };
    // The expected error carries the analyzer's prefix before the text of the division failure.
    const std::string divisionByZero = "Ошибка при анализе: Division by zero";
    // TotalPixels is set before the failure: 5 × 1 for the five-strip file (width 15 / 3), 2 × 1
    // for the others, and 0 for the case without a width.
    const std::vector<TCase> cases = {
        {"planar, 5 strips for 3 planes", fiveStripFile.Build(),
         "Некорректная структура planar TIFF: StripCount не кратен SamplesPerPixel", 5},
        {"PlanarConfiguration 3", planar3.Build(), "Неподдерживаемая PlanarConfiguration: 3", 2},
        {"SamplesPerPixel 0, interleaved", BuildImage(zeroSamples).Build(), divisionByZero, 2},
        {"SamplesPerPixel 0, no width", BuildImage(zeroSamplesNoWidth).Build(), divisionByZero, 0},
        {"SamplesPerPixel 0, planar", zeroPlanarFile.Build(), divisionByZero, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBitDepthResult result = AnalyzeFile(c.File);
        ExpectFailure(result, c.Error);
        EXPECT_TRUE(result.UniqueValues.empty());
        EXPECT_EQ(result.MinValue, 65535);
        EXPECT_EQ(result.TotalPixels, c.TotalPixels); // filled before the failure
        EXPECT_EQ(result.BitsPerSample, 16);
    }
}

TEST(AnalyzeBitDepth, FilesThatCannotBeReadGiveAnError) {
    TTempDir dir;
    const fs::path missing = dir / "missing.tif";
    const TBitDepthResult notFound =
        TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem()).AnalyzeBitDepth(missing, amPrecise);
    // A path that does not exist gives the open error with the path appended.
    ExpectFailure(notFound, "Не удалось открыть файл: " + missing.string());
    EXPECT_FALSE(notFound.Retry) << "a missing file stays missing";

    // Only regular files are opened; a FIFO never blocks the analysis.
    fs::create_directory(dir / "folder.tif");
    const std::string folder = "Указан путь к папке, а не к файлу: ";
    const std::string special = "Это не обычный файл (канал, устройство или сокет): ";
    // A folder and the null device are refused by their kind, each message followed by the path as
    // UTF-8.
    std::vector<std::pair<fs::path, std::string>> notFiles{{dir / "folder.tif", folder}, {NullDevice(), special}};
    // MakeFifo can fail where no FIFO can be made, and then that case is left out.
    if (MakeFifo(dir / "fifo.tif"))
        notFiles.push_back({dir / "fifo.tif", special});
    for (const auto& [notAFile, refusal] : notFiles)
        ExpectFailure(
            TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem()).AnalyzeBitDepth(notAFile, amPrecise),
            refusal + PathToUtf8(notAFile));

    // An empty file and the three bytes "II" 42, the start of a little-endian header, are both too
    // small for a TIFF; such a file is rejected rather than failed, and Retry stays false.
    for (const TBytes& bytes : {TBytes{}, TBytes{'I', 'I', 42}}) {
        WriteFile(dir / "tiny.tif", bytes);
        const TBitDepthResult rejected =
            TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem()).AnalyzeBitDepth(dir / "tiny.tif", amPrecise);
        EXPECT_EQ(rejected.RejectionReason, "Файл слишком мал для TIFF");
        EXPECT_EQ(rejected.Error, "Файл отклонен: Файл слишком мал для TIFF");
        EXPECT_FALSE(rejected.Retry);
    }
}

} // namespace
} // namespace kvaderon
