/*
 * Produces the named TIFF seeds: valid files in many channel, plane and byte-order layouts, and
 * malformed files, each made by one change to a small RGB image. Layout fixes a 5×3 image for the
 * layout seeds. TiffLayouts builds each layout in both byte orders and adds SubIFD and BigTIFF
 * cases. MalformedTiffs applies each change to a fresh RgbImage, then adds a few hand-made byte
 * sequences. Names carry a "le-", "be-" or "bad-" prefix.
 */
#include "tests/support/TiffSamples.h"

#include <functional>
#include <optional>
#include <utility>

namespace kvaderon::test {

namespace {

// Photometric is 2 for three or more samples, otherwise 1. Chunky images get 3 strips, so each of
// the 3 rows is its own strip of 15 samples; planar ones get 2 strips per plane, so an RGB image
// has 6 strips.
TImageLayout Layout(bool ABigEndian, std::uint16_t ASamplesPerPixel, std::uint16_t APlanar,
                    std::vector<std::uint16_t> AExtraSamples = {}, std::optional<std::uint16_t> ASampleFormat = {}) {
    TImageLayout layout;
    layout.BigEndian = ABigEndian;
    layout.SamplesPerPixel = ASamplesPerPixel;
    layout.Planar = APlanar;
    layout.Photometric = ASamplesPerPixel >= 3 ? 2 : 1;
    layout.ExtraSamples = std::move(AExtraSamples);
    layout.SampleFormat = ASampleFormat;
    layout.Width = 5;
    layout.Height = 3;
    layout.StripsPerPlane = APlanar == 2 ? 2 : 3;
    return layout;
}

} // namespace

std::vector<TNamedFile> TiffLayouts() {
    std::vector<TNamedFile> seeds;
    for (const bool big : {false, true}) {
        const std::string order = big ? "be-" : "le-";
        const std::vector<std::pair<std::string, TImageLayout>> layouts = {
            {"gray", Layout(big, 1, 1)},
            {"gray-alpha", Layout(big, 2, 1)},
            {"rgb", Layout(big, 3, 1)},
            {"rgba-unassociated", Layout(big, 4, 1, {2})},
            {"rgba-extra-0", Layout(big, 4, 1, {0})},
            {"rgb-signed", Layout(big, 3, 1, {}, 2)},
            {"rgb-alpha-then-extra", Layout(big, 5, 1, {2, 0})},
            {"planar-rgb", Layout(big, 3, 2)},
            {"planar-rgba", Layout(big, 4, 2, {1})},
            {"planar-signed", Layout(big, 3, 2, {}, 2)},
            {"planar-extra-then-alpha", Layout(big, 5, 2, {0, 1})},
            {"two-channels-inline", Layout(big, 2, 1, {0, 0})},
        };
        // Each layout is built and turned into bytes at once, so the seeds share no builder state.
        for (const auto& [name, layout] : layouts)
            seeds.push_back({order + name, BuildImage(layout).Build()});
        TTiffBuilder thumbnail = BuildImage(Layout(big, 3, 1));
        // The second IFD has only two entries and no strips.
        thumbnail.SecondIFD({{tagBitsPerSample, dtShort, 1, {8}}, {tagImageWidth, dtShort, 1, {1}}});
        seeds.push_back({order + "thumbnail", thumbnail.Build()});
    }
    // From here on the seeds are little-endian only, apart from the BigTIFF ones that set the
    // order explicitly.
    TTiffBuilder subIFDs = RgbImage();
    // AddIFD runs before Set, placing the one-entry IFD among the blobs, so its offset can go into
    // SubIFDs.
    subIFDs.Set(tagSubIFDs, dtLong, {subIFDs.AddIFD({{tagImageWidth, dtShort, 1, {1}}})});
    seeds.push_back({"sub-ifds", subIFDs.Build()});
    TTiffBuilder chained = RgbImage();
    // The 16-bit thumbnail's IFD is added first so the 8-bit one can name it as its next IFD.
    // SubIFDs then lists both, so the second can be reached through the chain and directly.
    // ThumbnailEntries adds each strip before its IFD.
    const std::uint32_t second = chained.AddIFD(ThumbnailEntries(chained, 16, 3));
    chained.Set(tagSubIFDs, dtIFD, {chained.AddIFD(ThumbnailEntries(chained, 8, 3), second), second});
    seeds.push_back({"sub-ifds-chained", chained.Build()});
    // Uses the default 4×2 single-sample layout, then removes two tags.
    seeds.push_back({"no-samples-per-pixel", BuildImage({}).Remove(tagSamplesPerPixel).Remove(tagCompression).Build()});
    TImageLayout bigGray = Layout(false, 1, 1);
    bigGray.BigTiff = true;
    // StripType dtLong8 writes the strip offsets and byte counts as 8-byte values.
    bigGray.StripType = dtLong8;
    seeds.push_back({"bigtiff-gray", BuildImage(bigGray).Build()});
    TImageLayout bigRgb = Layout(true, 3, 1);
    bigRgb.BigTiff = true;
    TTiffBuilder bigThumbnail = BuildImage(bigRgb);
    // The SubIFD offset is stored as dtIFD8, matching BigTIFF's 8-byte value fields.
    bigThumbnail.Set(tagSubIFDs, dtIFD8, {bigThumbnail.AddIFD(ThumbnailEntries(bigThumbnail, 8, 3))});
    seeds.push_back({"bigtiff-be-rgb-sub-ifd", bigThumbnail.Build()});
    return seeds;
}

std::vector<TNamedFile> MalformedTiffs() {
    using TChange = std::function<void(TTiffBuilder&)>;
    // Each change gets its own fresh RgbImage: 4×2 pixels of three 16-bit samples in one strip,
    // which is 24 samples or 48 bytes. For example, "strip-odd-count" declares 47 bytes, one short
    // of that, and "strip-counts-differ" gives two counts for one offset.
    const std::vector<std::pair<std::string, TChange>> changes = {
        {"signature", [](auto& b) { b.Signature("XX"); }},
        {"version-43", [](auto& b) { b.Version(43); }},
        {"ifd-past-end", [](auto& b) { b.IFDOffset(1 << 20); }},
        {"ifd-at-0", [](auto& b) { b.IFDOffset(0); }},
        {"ifd-odd", [](auto& b) { b.IFDOffset(9); }},
        {"no-entries", [](auto& b) { b.EntryCount(0); }},
        {"entries-past-end", [](auto& b) { b.EntryCount(4000); }},
        {"float-format",
         [](auto& b) {
             b.Set(tagSampleFormat, dtShort, {3, 3, 3});
         }},
        {"8-bit",
         [](auto& b) {
             // Three 8-bit values replace the 16-bit ones while the strip data stays 48 bytes
             // long.
             b.Set(tagBitsPerSample, dtShort, {8, 8, 8});
         }},
        {"mixed-bits",
         [](auto& b) {
             b.Set(tagBitsPerSample, dtShort, {16, 8, 16});
         }},
        {"compressed", [](auto& b) { b.Set(tagCompression, dtShort, {5}); }},
        {"samples-per-pixel-0", [](auto& b) { b.Set(tagSamplesPerPixel, dtShort, {0}); }},
        {"planar-3", [](auto& b) { b.Set(tagPlanarConfiguration, dtShort, {3}); }},
        {"planar-strips-not-multiple",
         [](auto& b) {
             // Gives two strips in planar configuration 2, while three planes need a multiple of
             // 3.
             b.Set(tagPlanarConfiguration, dtShort, {2});
             b.Set(tagStripOffsets, dtLong, {8, 10});
             b.Set(tagStripByteCounts, dtLong, {2, 2});
         }},
        {"strip-past-end", [](auto& b) { b.Set(tagStripByteCounts, dtLong, {1 << 20}); }},
        {"strip-offset-huge", [](auto& b) { b.Set(tagStripOffsets, dtLong, {0xFFFFFFF0u}); }},
        {"strip-on-header", [](auto& b) { b.Set(tagStripOffsets, dtLong, {0}); }},
        {"strips-overlap",
         [](auto& b) {
             // Strips at 8 and 12, each 8 bytes long, both cover bytes 12 to 15.
             b.Set(tagStripOffsets, dtLong, {8, 12});
             b.Set(tagStripByteCounts, dtLong, {8, 8});
         }},
        {"strips-same-block",
         [](auto& b) {
             // All three strips start at the same offset and claim the same 24 bytes.
             b.Set(tagStripOffsets, dtLong, {8, 8, 8});
             b.Set(tagStripByteCounts, dtLong, {24, 24, 24});
         }},
        {"strip-counts-differ",
         [](auto& b) {
             b.Set(tagStripByteCounts, dtLong, {24, 24});
         }},
        {"strip-odd-count", [](auto& b) { b.Set(tagStripByteCounts, dtLong, {47}); }},
        {"strip-count-0", [](auto& b) { b.Set(tagStripByteCounts, dtLong, {0}); }},
        {"no-strip-offsets", [](auto& b) { b.Remove(tagStripOffsets); }},
        {"no-byte-counts", [](auto& b) { b.Remove(tagStripByteCounts); }},
        {"short-strip-offsets", [](auto& b) { b.Set(tagStripOffsets, dtShort, {8}); }},
        {"offsets-array-past-end", [](auto& b) { b.AddRaw(tagStripOffsets, dtLong, 1000000, 100000); }},
        {"repeated-tag", [](auto& b) { b.Add(tagBitsPerSample, dtShort, {8}); }},
        {"unknown-type", [](auto& b) { b.AddRaw(tagSamplesPerPixel, 13, 1, 3); }},
        {"extra-samples-2", [](auto& b) { b.Set(tagExtraSamples, dtShort, {2}); }},
        {"sub-ifds-type-13", [](auto& b) { b.AddRaw(tagSubIFDs, 13, 1, 64); }},
    };
    std::vector<TNamedFile> seeds;
    for (const auto& [name, change] : changes)
        seeds.push_back({"bad-" + name, ChangedRgbImage(change)});
    // A file of zero bytes.
    seeds.push_back({"bad-empty", {}});
    // A little-endian header whose IFD offset, 8, equals the file length, so the IFD would start
    // exactly at the end.
    seeds.push_back({"bad-header-only", {'I', 'I', 42, 0, 8, 0, 0, 0}});
    // The same header in big-endian order.
    seeds.push_back({"bad-big-header-only", {'M', 'M', 0, 42, 0, 0, 0, 8}});
    TBytes truncated = BuildImage(Layout(false, 3, 1)).Build();
    // The 45 samples take 90 strip bytes and the IFD follows them, so cutting the file to 40 bytes
    // also drops the whole IFD.
    truncated.resize(40); // in the middle of the strips
    seeds.push_back({"bad-truncated-in-strips", truncated});
    return seeds;
}

} // namespace kvaderon::test
