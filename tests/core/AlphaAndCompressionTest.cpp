// Which channel is the alpha channel, and the names of compression codes.
#include "core/tiff/AlphaChannel.h"
#include "core/tiff/CompressionNames.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

// Cases are channel, samples per pixel, extra samples, photometric, expected. Only the last
// channel qualifies. A last ExtraSamples entry of 0 rules it out, as {0, 2} versus {2, 0} shows.
// With no entries, RGB needs 4 samples and CMYK 5. Zero samples is never alpha.
TEST(IsAlphaChannel, OnlyTheLastChannelByExtraSamplesOrPhotometric) {
    struct TCase {
        std::uint32_t Channel;
        std::uint16_t SamplesPerPixel;
        std::vector<std::uint16_t> ExtraSamples;
        std::uint16_t Photometric;
        bool Expected;
    };
    const std::vector<TCase> cases = {
        {3, 4, {2}, 2, true},     {3, 4, {1}, 2, true}, {3, 4, {0}, 2, false}, {2, 4, {2}, 2, false},
        {3, 4, {}, 2, true},      {4, 5, {}, 2, false}, {3, 4, {}, 5, false},  {4, 5, {}, 5, true},
        {1, 2, {}, 1, true},      {1, 2, {}, 0, false}, {0, 1, {2}, 1, false}, {4, 5, {0, 2}, 2, true},
        {4, 5, {2, 0}, 2, false}, {0, 0, {}, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAlphaChannel(c.Channel, c.SamplesPerPixel, c.ExtraSamples, c.Photometric), c.Expected)
            << "channel " << c.Channel << " of " << c.SamplesPerPixel << ", photometric " << c.Photometric;
}

TEST(CompressionName, KnownCodesAndUnknownOnes) {
    EXPECT_EQ(CompressionName(1), "без сжатия");
    EXPECT_EQ(CompressionName(5), "LZW");
    EXPECT_EQ(CompressionName(32773), "PackBits (RLE)");
    EXPECT_EQ(CompressionName(65535), "Pentax PE (lossy)");
    // Codes with no name, 0 and 11 here, give an empty string rather than a placeholder.
    EXPECT_EQ(CompressionName(0), "");
    EXPECT_EQ(CompressionName(11), "");
}

} // namespace
} // namespace kvaderon
