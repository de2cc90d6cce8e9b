// The samples an analysis counts: the whole samples of each counted strip, cut into pieces of whole
// pixels, the pieces gathered into batches of at most ReadChunkBytes, each batch read at once (a
// file may have a million tiny strips). The batches can be read in two shares, one per thread,
// each into a buffer of its own.
#pragma once

#include "core/tiff/ByteSource.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvaderon {

class TStripSampleReader {
public:
    // ACounted: per strip, whether its samples are counted. AFile and the three tables must
    // outlive the reader.
    TStripSampleReader(const TByteSource& AFile, const std::vector<std::uint64_t>& AOffsets,
                       const std::vector<std::uint64_t>& ACounts, const std::vector<bool>& ACounted,
                       std::size_t APixelBytes);

    std::size_t BatchCount() const { return FBatchStarts.size(); }
    // All counted bytes.
    std::uint64_t CountedBytes() const { return FCountedBytes; }
    // The first batch of the second share: the one where half of the counted bytes are behind.
    std::size_t HalfwayBatch() const;

    // Reads the batches [AFirst, ALast) in order and hands each piece's samples to
    // ACount(strip, data, samples), a strip's pieces in order; stops between batches once AStop is set.
    template <typename TCount>
    void ReadBatches(std::size_t AFirst, std::size_t ALast, const std::atomic<bool>& AStop, TCount ACount) const {
        std::vector<std::uint8_t> buffer(FLongestBatch);
        for (std::size_t batch = AFirst; batch < ALast && !AStop; ++batch) {
            FillBatch(batch, buffer.data());
            std::size_t used = 0;
            for (TPieceWalk walk = FBatchStarts[batch]; const std::optional<TPiece> piece = walk.Peek();
                 walk.Advance()) {
                if (!Fits(used, piece->Length))
                    break;
                ACount(piece->Strip, buffer.data() + used, piece->Length / 2);
                used += piece->Length;
            }
        }
    }

private:
    struct TPiece {
        std::size_t Strip;
        std::uint64_t Offset;
        std::size_t Length;
    };

    // The pieces of the counted strips in order.
    class TPieceWalk {
    public:
        explicit TPieceWalk(const TStripSampleReader& AOwner) : FOwner(&AOwner) {}
        std::optional<TPiece> Peek();
        void Advance();

    private:
        const TStripSampleReader* FOwner;
        std::size_t FStrip = 0;
        std::uint64_t FDone = 0; // bytes of the strip already walked
    };

    static bool Fits(std::size_t AUsed, std::size_t ALength) { return AUsed == 0 || AUsed + ALength <= ReadChunkBytes; }
    std::uint64_t SampleBytes(std::size_t AStrip) const { return FCounts[AStrip] & ~std::uint64_t(1); }
    void FillBatch(std::size_t ABatch, std::uint8_t* ABuffer) const;

    const TByteSource& FFile;
    const std::vector<std::uint64_t>& FOffsets;
    const std::vector<std::uint64_t>& FCounts;
    const std::vector<bool>& FCounted;
    std::size_t FPieceBytes;
    std::vector<TPieceWalk> FBatchStarts;  // where each batch begins
    std::vector<std::uint64_t> FBatchEnds; // the counted bytes up to the end of each batch
    std::size_t FLongestBatch = 0;
    std::uint64_t FCountedBytes = 0;
};

} // namespace kvaderon
