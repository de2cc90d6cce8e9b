/*
 * Works out, once per file, which byte ranges of a TIFF are inverted and with which XOR pattern,
 * then applies that plan to chunks of the file. The constructor checks the first image's strip
 * table and turns its strips into regions with pattern 0 (chunky) or 1 (planar). AddPreviews may
 * then append one pattern per accepted reduced image and merge that image's strip regions in.
 * FRegions stays sorted by offset, which Apply, Inverts and OverlapsPlanned need for their binary
 * searches. FMainStrips lists every first-image strip, so a preview strip equal to one is not
 * planned a second time.
 */
#include "core/inversion/InversionPlan.h"

#include "core/CommonTypes.h"
#include "core/tiff/AlphaChannel.h"
#include "core/tiff/ByteSource.h"
#include "core/tiff/CompressionNames.h"
#include "core/tiff/FileRange.h"
#include "core/tiff/StripTable.h"
#include "core/tiff/TiffDirectory.h"
#include "core/tiff/TiffImageMap.h"
#include "core/tiff/TiffStructureReader.h"
#include "core/tiff/TiffTags.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kvaderon {

namespace {

// SampleFormat 2 (signed integers in TIFF) keeps the sign bit with 0x7FFF; any other value flips
// all 16 bits.
std::uint16_t MaskOf(const TTiffStructure& AStructure) {
    return AStructure.SampleFormat == 2 ? 0x7FFF : 0xFFFF;
}

// Why a reduced image cannot be inverted as the first image is; empty when it can.
std::string PreviewFormatProblem(const TTiffImage& AImage) {
    // Compression 1 is "none" in TIFF; for any other value the note names the scheme, or shows its
    // number when CompressionName has no name for it.
    if (AImage.Compression != 1) {
        const std::string_view name = CompressionName(AImage.Compression);
        return "сжата (" + (name.empty() ? std::to_string(AImage.Compression) : std::string(name)) + ")";
    }
    const auto& bits = AImage.BitsPerSample;
    // With no BitsPerSample entries, uniform is false, so the check below returns before it reads
    // bits[0].
    const bool uniform = !bits.empty() && std::all_of(bits.begin(), bits.end(), [&](auto b) { return b == bits[0]; });
    // PhotometricInterpretation 0, 1 and 2 are WhiteIsZero, BlackIsZero and RGB.
    const bool photometric = AImage.PhotometricInterpretation <= 2;
    // Planar strips must split evenly among the planes, e.g. 12 strips over 3 samples, so
    // AddPreview can give each plane its share.
    const bool layout = (AImage.PlanarConfiguration == 1 || AImage.PlanarConfiguration == 2) &&
                        AImage.SamplesPerPixel > 0 && !AImage.StripOffsets.empty() &&
                        AImage.StripOffsets.size() == AImage.StripByteCounts.size() &&
                        (AImage.PlanarConfiguration == 1 || AImage.StripOffsets.size() % AImage.SamplesPerPixel == 0);
    // Only untiled, complete images pass, and only when every sample is an unsigned integer
    // (SampleFormat 1) of 8 bits or of 16 bits.
    if (AImage.IsTiled || !AImage.IsComplete || !uniform || (bits[0] != 8 && bits[0] != 16) || !photometric ||
        AImage.SampleFormat != 1 || !layout)
        return "её формат не поддерживается";
    return {};
}

// AStructure less one range for each of the strips given: what a preview's strips must not touch.
std::vector<TByteRange> StructureBesides(std::vector<TByteRange> AStructure, const std::vector<std::uint64_t>& AOffsets,
                                         const std::vector<std::uint64_t>& AByteCounts) {
    // Each strip becomes a [begin, end) range, with the end computed in 64 bits.
    std::vector<TByteRange> own;
    for (std::size_t s = 0; s < AOffsets.size(); ++s)
        own.push_back({AOffsets[s], std::uint64_t(AOffsets[s]) + AByteCounts[s]});
    const auto before = [](const TByteRange& A, const TByteRange& B) {
        return std::pair(A.Begin, A.End) < std::pair(B.Begin, B.End);
    };
    // std::set_difference needs both sides sorted by the same order; two ranges count as equal
    // only when both begin and end match.
    std::sort(AStructure.begin(), AStructure.end(), before);
    std::sort(own.begin(), own.end(), before);
    std::vector<TByteRange> rest;
    // This is a multiset difference: each strip range removes at most one equal structure range. A
    // range that merely overlaps a strip stays, so CheckStripTable still sees it.
    std::set_difference(AStructure.begin(), AStructure.end(), own.begin(), own.end(), std::back_inserter(rest), before);
    return rest;
}

// The byte masks of one pixel (chunky) or of one sample of a plane (planar). Every byte of an
// unsigned colour sample is flipped whole, so the byte order does not matter.
std::vector<std::uint8_t> PreviewMasks(const TTiffImage& AImage, std::uint32_t AChannels) {
    // Bytes per sample, 1 or 2 for a preview that passed PreviewFormatProblem; e.g. 3 channels of
    // 16 bits give 6 masks of 0xFF.
    const std::uint32_t bytes = AImage.Bits() / 8;
    std::vector<std::uint8_t> masks(std::size_t(AChannels) * bytes, 0xFF);
    // Only the last channel is tested for alpha. With one channel (a planar plane) nothing is
    // zeroed here, because AddPreview skips alpha planes whole.
    if (AChannels > 1 &&
        IsAlphaChannel(AChannels - 1, AImage.SamplesPerPixel, AImage.ExtraSamples, AImage.PhotometricInterpretation))
        std::fill(masks.end() - bytes, masks.end(), 0);
    return masks;
}

// Indices into FPatterns of the two patterns the constructor creates, in that order.
constexpr std::size_t ChunkyPatternIndex = 0;
constexpr std::size_t PlanarPatternIndex = 1;

} // namespace

// FPatterns, declared before FTiff, reads AStructure before it is moved into FTiff.
TInversionPlan::TInversionPlan(TTiffStructure AStructure, std::uint64_t AFileSize)
    : FPatterns{ChunkyPattern(AStructure.SamplesPerPixel, AStructure.ExtraSamples, AStructure.PhotometricInterpretation,
                              AStructure.BigEndian, MaskOf(AStructure)),
                TXorPattern({MaskOf(AStructure)}, AStructure.BigEndian)},
      FTiff(std::move(AStructure)) {
    // These checks raise ETIFFError before any region is added, so a plan exists only for a
    // structure that passed them.
    CheckSampleLayout(FTiff.SamplesPerPixel, FTiff.PlanarConfiguration, FTiff.StripOffsets, FTiff.StripByteCounts,
                      AFileSize);
    const auto& offsets = FTiff.StripOffsets;
    const auto& counts = FTiff.StripByteCounts;
    CheckStripTable(offsets, counts, AFileSize, RangesBesideStrips(FTiff.Layout, offsets, counts));
    // Only the strips this marks get a region, in both layouts.
    const std::vector<bool> handled = FirstStripOfEachBlock(offsets, counts);

    if (FTiff.PlanarConfiguration == 1) {
        for (std::size_t i = 0; i < offsets.size(); ++i)
            if (handled[i])
                AddRegion(offsets[i], counts[i], ChunkyPatternIndex);
    } else {
        const std::uint16_t planes = FTiff.SamplesPerPixel;
        // Plane p owns strips [p * stripsPerPlane, (p + 1) * stripsPerPlane): e.g. 12 strips over
        // 3 planes give plane 1 strips 4 to 7.
        const std::size_t stripsPerPlane = offsets.size() / planes;
        for (std::uint32_t plane = 0; plane < planes; ++plane) {
            // An alpha plane gets no region at all, so its bytes stay as they are.
            if (IsAlphaChannel(plane, planes, FTiff.ExtraSamples, FTiff.PhotometricInterpretation))
                continue;
            for (std::size_t i = plane * stripsPerPlane; i < (plane + 1) * stripsPerPlane; ++i)
                if (handled[i])
                    AddRegion(offsets[i], counts[i], PlanarPatternIndex);
        }
    }
    // Apply, Inverts and OverlapsPlanned binary-search FRegions by offset.
    std::sort(FRegions.begin(), FRegions.end(), OffsetBefore);
    // Every strip goes in, marked or not, so IsMainStrip recognises any of the first image's
    // strips.
    for (std::size_t i = 0; i < offsets.size(); ++i)
        FMainStrips.emplace_back(offsets[i], counts[i]);
    std::sort(FMainStrips.begin(), FMainStrips.end());
}

bool TInversionPlan::OffsetBefore(const TRegion& A, const TRegion& B) {
    return A.Offset < B.Offset;
}

void TInversionPlan::AddRegion(std::uint64_t AOffset, std::uint64_t AByteCount, std::size_t APattern,
                               std::uint32_t ASampleBytes) {
    // Whole samples only: e.g. 7 bytes of 2-byte samples give 6, and a 1-byte strip of 16-bit
    // samples gives nothing.
    const std::uint64_t length = AByteCount / ASampleBytes * ASampleBytes;
    if (length > 0)
        FRegions.push_back({AOffset, length, APattern});
}

std::vector<std::string> TInversionPlan::AddPreviews(std::uint64_t AFileSize) {
    const std::vector<TTiffImage>& AImages = FTiff.Layout.Images;
    std::vector<std::string> notes;
    // Index 0 is the first image, which the constructor has already planned; only images with the
    // reduced role are tried.
    for (std::size_t i = 1; i < AImages.size(); ++i) {
        if (AImages[i].Role != TImageRole::irReduced)
            continue;
        const std::string problem = AddPreview(AImages[i], AFileSize);
        if (!problem.empty())
            notes.push_back("миниатюра " + AImages[i].WhereRu + " не инвертирована: " + problem);
    }
    return notes;
}

std::string TInversionPlan::AddPreview(const TTiffImage& APreview, std::uint64_t AFileSize) {
    const std::string problem = PreviewFormatProblem(APreview);
    if (!problem.empty())
        return problem;
    const auto& offsets = APreview.StripOffsets;
    const auto& counts = APreview.StripByteCounts;
    // Its strips may touch nothing else the file holds (its structure, whose image data of later
    // IFDs holds these strips too), and no image already planned; a strip that is one of the first
    // image's strips is inverted with it already.
    std::vector<TByteRange> others = FTiff.Layout.Structure;
    // Both the file's structure and every image's data count as bytes a preview strip must not
    // touch; StructureBesides then takes the preview's own strips out of that list.
    others.insert(others.end(), FTiff.Layout.ImageData.begin(), FTiff.Layout.ImageData.end());
    bool damaged = false;
    try {
        CheckStripTable(offsets, counts, AFileSize, StructureBesides(others, offsets, counts));
    } catch (const ETIFFError&) {
        damaged = true;
    }
    std::vector<bool> handled = FirstStripOfEachBlock(offsets, counts);
    for (std::size_t s = 0; s < offsets.size() && !damaged; ++s) {
        if (!handled[s])
            continue;
        // A strip equal in offset and count to a first-image strip is dropped, because its bytes
        // are already planned.
        handled[s] = !IsMainStrip(offsets[s], counts[s]);
        // Any other strip of nonzero length that shares a byte with a planned region marks the
        // whole preview damaged, and the loop stops.
        damaged = handled[s] && counts[s] != 0 && OverlapsPlanned(offsets[s], counts[s]);
    }
    if (damaged)
        return "её полосы повреждены";

    const std::uint32_t sampleBytes = APreview.Bits() / 8;
    const bool planar = APreview.PlanarConfiguration == 2;
    // A planar preview uses a one-sample pattern and a chunky one a whole pixel; the new pattern's
    // index is the last one.
    FPatterns.emplace_back(PreviewMasks(APreview, planar ? 1 : APreview.SamplesPerPixel));
    const std::size_t pattern = FPatterns.size() - 1;
    // This is used only for planar previews; the short-circuit below keeps the division away from
    // chunky ones.
    const std::size_t stripsPerPlane = offsets.size() / APreview.SamplesPerPixel;
    const std::size_t planned = FRegions.size();
    for (std::size_t s = 0; s < offsets.size(); ++s) {
        const bool alphaPlane = planar && IsAlphaChannel(std::uint32_t(s / stripsPerPlane), APreview.SamplesPerPixel,
                                                         APreview.ExtraSamples, APreview.PhotometricInterpretation);
        if (handled[s] && !alphaPlane)
            AddRegion(offsets[s], counts[s], pattern, sampleBytes);
    }
    // The new regions are sorted among themselves, then merged with the sorted ones before them,
    // which keeps FRegions in offset order.
    const auto added = FRegions.begin() + std::ptrdiff_t(planned);
    std::sort(added, FRegions.end(), OffsetBefore);
    std::inplace_merge(FRegions.begin(), added, FRegions.end(), OffsetBefore);
    return {};
}

bool TInversionPlan::IsMainStrip(std::uint64_t AOffset, std::uint64_t AByteCount) const {
    return std::binary_search(FMainStrips.begin(), FMainStrips.end(), std::pair(AOffset, AByteCount));
}

bool TInversionPlan::OverlapsPlanned(std::uint64_t AOffset, std::uint64_t ALength) {
    // The regions are disjoint and in offset order, so their ends rise too: only the first region
    // that ends after AOffset can hold a byte of [AOffset, AOffset + ALength).
    const auto first =
        std::upper_bound(FRegions.begin(), FRegions.end(), AOffset, [this](std::uint64_t AAt, const TRegion& ARegion) {
            // Every comparison the search makes is counted, for RegionsVisited.
            ++FRegionsVisited;
            return AAt < ARegion.End();
        });
    // E.g. with regions [0, 100) and [200, 300), a strip at 150 of 60 bytes finds [200, 300) and
    // 200 < 210, so they overlap; at 150 of 40 bytes, 200 < 190 fails and there is no overlap.
    return first != FRegions.end() && first->Offset < AOffset + ALength;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> TInversionPlan::Chunks(std::uint64_t AFileSize,
                                                                            std::uint64_t AMaxBytes) const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> chunks;
    // E.g. 10 bytes with AMaxBytes 4 give [0, 4), [4, 8) and [8, 10). Every chunk but the last is
    // AMaxBytes long, and an empty file gives no chunks.
    for (std::uint64_t start = 0; start < AFileSize;) {
        const std::uint64_t end = std::min(AFileSize, start + AMaxBytes);
        chunks.emplace_back(start, end);
        start = end;
    }
    return chunks;
}

void TInversionPlan::Apply(std::uint8_t* AData, std::size_t ALength, std::uint64_t APosition) const {
    const std::uint64_t chunkEnd = APosition + ALength;
    // This finds the first region ending after APosition, so regions wholly before the chunk are
    // skipped.
    auto first = std::upper_bound(FRegions.begin(), FRegions.end(), APosition,
                                  [](std::uint64_t AAt, const TRegion& ARegion) { return AAt < ARegion.End(); });
    for (auto k = first; k != FRegions.end() && k->Offset < chunkEnd; ++k) {
        const TRegion& region = *k;
        // Each region is clipped to the chunk. The pattern is placed by the byte's offset within
        // its region, so a sample or pixel cut between two chunks still lines up; e.g. a region at
        // 1000 met by a chunk at 1003 starts at pattern byte 3.
        const std::uint64_t from = std::max(region.Offset, APosition);
        const std::uint64_t to = std::min(region.End(), chunkEnd);
        FPatterns[region.Pattern].Apply(AData + (from - APosition), std::size_t(to - from), from - region.Offset);
    }
}

bool TInversionPlan::Inverts(std::uint64_t AOffset) const {
    // This finds the last region starting at or before AOffset. The byte is inverted only if it
    // lies inside that region and its pattern byte is nonzero, so alpha bytes and a strip's odd
    // last byte answer false.
    auto after = std::upper_bound(FRegions.begin(), FRegions.end(), AOffset,
                                  [](std::uint64_t AAt, const TRegion& ARegion) { return AAt < ARegion.Offset; });
    if (after == FRegions.begin() || AOffset >= (after - 1)->End())
        return false;
    const TRegion& region = *(after - 1);
    return FPatterns[region.Pattern].ByteAt(AOffset - region.Offset) != 0;
}

TInversionPlan PlanInversion(const TByteSource& AFile, bool AInvertPreviews, std::vector<std::string>* APreviewNotes) {
    TInversionPlan plan(ParseTIFFStructure(AFile), AFile.Size());
    // Without AInvertPreviews only the first image is inverted; the notes are passed on only when
    // APreviewNotes is given.
    if (AInvertPreviews) {
        std::vector<std::string> notes = plan.AddPreviews(AFile.Size());
        if (APreviewNotes)
            *APreviewNotes = std::move(notes);
    }
    return plan;
}

} // namespace kvaderon
