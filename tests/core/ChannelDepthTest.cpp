/*
 * Builds one-row grey TIFFs from generated sample lists, analyses them in precise mode and checks
 * the figures kept for each channel: significant bits, highest set bit, distinct values, possible
 * levels, and the pattern with its bit count. A second test lays out RGBA samples interleaved and
 * then planar, to show that each colour channel is measured on its own and alpha is left out. A
 * third test checks that past MaxChannelsReported channels the per-channel list is empty, while
 * the unique value count still covers every sample.
 */
#include "core/analysis/ChannelDepth.h"
#include "core/analysis/TIFFBitDepthAnalyzer.h"
#include "tests/support/TiffBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvaderon {
namespace {

using namespace test;
using TValues = std::vector<std::uint16_t>;

// The cast keeps the low 16 bits, so a product such as i × 40503 wraps.
TValues Generate(std::size_t ACount, const std::function<std::uint32_t(std::uint32_t)>& AValue) {
    TValues values;
    for (std::uint32_t i = 0; i < ACount; ++i)
        values.push_back(std::uint16_t(AValue(i)));
    return values;
}

TBitDepthResult Analyze(const TImageLayout& ALayout) {
    const TBytes bytes = BuildImage(ALayout).Build();
    return TTIFFBitDepthAnalyzer(kvaderon::platform::SystemFileSystem())
        .AnalyzeBytes(bytes.data(), bytes.size(), TAnalysisMode::amPrecise);
}

struct TDepthCase {
    const char* Name;
    TValues Samples;
    std::int32_t SignificantBits;
    std::int32_t HighestBit;
    std::int32_t DistinctValues;
    std::int32_t LevelsPossible; // 0: not checked
    TDepthPattern Pattern;
    std::int32_t PatternBits;
};

TEST(ChannelDepth, FiguresAndPatternOfSyntheticChannels) {
    using enum TDepthPattern;
    // Each expected level count is the span over the step set by the zero low bits, plus one: 97 ×
    // i + 5 spans 5..29008, which is 29004 levels; i << 2 reaches 65532, and 65532 / 4 + 1 =
    // 16384. The tone-curve pattern is expected at ToneCurveMinSamples samples but not at one
    // fewer.
    const std::vector<TDepthCase> cases = {
        {"14 bits shifted left", Generate(16384, [](auto i) { return i << 2; }), 14, 15, 16384, 16384, dpLeftShifted,
         14},
        {"12 bits shifted left", Generate(4096, [](auto i) { return i << 4; }), 12, 15, 4096, 4096, dpLeftShifted, 12},
        {"12 bits in the low bits", Generate(4096, [](auto i) { return i; }), 16, 11, 4096, 4096, dpLowBits, 12},
        {"15 bits in the low bits", Generate(300, [](auto i) { return 97 * i + 5; }), 16, 14, 300, 29004, dpLowBits,
         15},
        {"0..32768 of 15-bit editors",
         [] {
             TValues values = Generate(100, [](auto i) { return 2 * i + 1; });
             values.push_back(32768);
             return values;
         }(),
         16, 15, 101, 32768, dpEditor15, 0},
        {"8 bits times 257", Generate(256, [](auto i) { return 257 * i; }), 16, 15, 256, 65536, dpReplicated8, 0},
        {"8 bits times 257, give or take 1",
         Generate(256, [](auto i) { return 257 * i + (i % 3 == 1) - (i % 3 == 2); }), 16, 15, 256, 0, dpReplicated8, 0},
        {"8 bits in the low byte", Generate(256, [](auto i) { return i; }), 16, 7, 256, 256, dpLowByte8, 0},
        {"8 bits under 0xFF", Generate(256, [](auto i) { return 0xFF00 + i; }), 16, 15, 256, 256, dpHighFF8, 0},
        {"8 bits shifted into the high byte", Generate(256, [](auto i) { return i << 8; }), 8, 15, 256, 256,
         dpLeftShifted, 8},
        {"8 bits over 0xFF", Generate(256, [](auto i) { return i << 8 | 0xFF; }), 8, 15, 256, 256, dpOnesPadded, 8},
        {"flat field", TValues(64, 0x1234), 0, 12, 1, 1, dpFewValues, 0},
        {"8 bits through a tone curve in a large picture",
         Generate(ToneCurveMinSamples, [](auto i) { return (i % 256) * (i % 256) * 65535u / 65025u; }), 16, 15, 256,
         65536, dpToneCurve8, 0},
        {"the same values in a smaller picture",
         Generate(ToneCurveMinSamples - 1, [](auto i) { return (i % 256) * (i % 256) * 65535u / 65025u; }), 16, 15, 256,
         65536, dpNone, 0},
        {"black frame", TValues(64, 0), 0, -1, 1, 1, dpFewValues, 0},
        {"15 values are too few", Generate(15, [](auto i) { return 999 * i + 1; }), 16, 13, 15, 0, dpFewValues, 0},
        {"noise over 16 bits", Generate(1024, [](auto i) { return i * 40503u; }), 16, 15, 1024, 0, dpNone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TImageLayout layout;
        layout.Width = std::uint32_t(c.Samples.size());
        layout.Height = 1;
        layout.Samples = c.Samples;
        const TBitDepthResult result = Analyze(layout);
        ASSERT_EQ(result.Error, "");
        ASSERT_EQ(result.Channels.size(), 1u);
        const TChannelDepth& depth = result.Channels[0];
        EXPECT_EQ(depth.SignificantBits, c.SignificantBits);
        EXPECT_EQ(depth.HighestBit, c.HighestBit);
        EXPECT_EQ(depth.DistinctValues, c.DistinctValues);
        // The cases with ±1 rounding or scattered values give 0 here and so leave LevelsPossible
        // unchecked.
        if (c.LevelsPossible != 0) {
            EXPECT_EQ(depth.LevelsPossible, c.LevelsPossible);
        }
        EXPECT_EQ(PatternWord(depth.Pattern), PatternWord(c.Pattern));
        // PatternBits is expected to be 0 for patterns without a bit count, such as the widened
        // 8-bit ones and the editors' 0..32768.
        EXPECT_EQ(depth.PatternBits(), c.PatternBits);
    }
}

// Each channel keeps its own figures, interleaved and planar alike; alpha is no channel.
TEST(ChannelDepth, EachColourChannelApart) {
    const std::size_t pixels = 256;
    const auto red = [](std::uint32_t i) { return i << 4; };      // 12 bits, the low 4 always 0
    const auto green = [](std::uint32_t i) { return 257 * i; };   // widened 8 bits
    const auto blue = [](std::uint32_t i) { return i * 40503u; }; // 16 bits
    const auto alpha = [](std::uint32_t i) { return i % 2 ? 0xFFFFu : 1u; };
    for (const std::uint16_t planar : {1, 2}) {
        SCOPED_TRACE(planar == 1 ? "interleaved" : "planar");
        TImageLayout layout;
        layout.Width = pixels;
        layout.Height = 1;
        layout.SamplesPerPixel = 4;
        layout.Photometric = 2;
        layout.ExtraSamples = {2};
        layout.Planar = planar;
        const std::vector<std::function<std::uint32_t(std::uint32_t)>> channels{red, green, blue, alpha};
        for (std::size_t i = 0; i < 4 * pixels; ++i) {
            // Interleaved samples cycle through the four channels pixel by pixel, while planar
            // ones hold all 256 samples of one channel before the next: sample 300 is channel 0 of
            // pixel 75 when interleaved and channel 1 of pixel 44 when planar.
            const std::size_t channel = planar == 1 ? i % 4 : i / pixels;
            const std::size_t pixel = planar == 1 ? i / 4 : i % pixels;
            layout.Samples.push_back(std::uint16_t(channels[channel](std::uint32_t(pixel))));
        }
        const TBitDepthResult result = Analyze(layout);
        ASSERT_EQ(result.Channels.size(), 3u);
        EXPECT_EQ(result.Channels[0].Pattern, TDepthPattern::dpLeftShifted);
        // Red's largest value is 255 << 4 = 4080, so bit 11 is the highest set bit, and its 4 zero
        // low bits leave 12 significant bits.
        EXPECT_EQ(result.Channels[0].SignificantBits, 12);
        EXPECT_EQ(result.Channels[0].HighestBit, 11);
        EXPECT_EQ(result.Channels[1].Pattern, TDepthPattern::dpReplicated8);
        EXPECT_EQ(result.Channels[2].Pattern, TDepthPattern::dpNone);
        // Each colour function takes 256 different values over the 256 pixels; for blue this holds
        // because 40503 is odd, so i × 40503 never repeats modulo 65536.
        for (const TChannelDepth& depth : result.Channels)
            EXPECT_EQ(depth.DistinctValues, 256);
    }
}

TEST(ChannelDepth, ManyChannelsGiveNoFiguresPerChannel) {
    TImageLayout layout;
    layout.Width = 4;
    layout.Height = 4;
    layout.Photometric = 1;
    // The test takes the cap and one channel past it; extra samples of kind 0, unspecified in
    // TIFF, make the grey picture carry that many channels.
    for (const std::uint16_t channels : {MaxChannelsReported, MaxChannelsReported + 1}) {
        layout.SamplesPerPixel = std::uint16_t(channels);
        layout.ExtraSamples.assign(channels - 1u, 0);
        // With 16 pixels per channel and an odd factor, the values stay distinct while the count
        // is under 65536, so UniqueValueCount should equal the sample count.
        layout.Samples = Generate(16 * channels, [](auto i) { return i * 40503u; });
        const TBitDepthResult result = Analyze(layout);
        EXPECT_EQ(result.Error, "");
        // Past the cap the per-channel figures are dropped, yet the error stays empty and the
        // unique count still covers every sample.
        EXPECT_EQ(result.Channels.size(), channels <= MaxChannelsReported ? channels : 0u);
        EXPECT_EQ(result.UniqueValueCount, 16 * channels);
    }
}

} // namespace
} // namespace kvaderon
