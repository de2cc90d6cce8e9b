/*
 * Reads the counted strip samples in batches. TPieceWalk steps through counted strips in pieces of
 * whole pixels. The constructor walks it once, keeping a copy of the walker where each batch
 * begins. FillBatch and ReadBatches replay a batch from that copy, so they must stop at the same
 * piece.
 */
#include "core/analysis/StripSampleReader.h"

#include <algorithm>

namespace kvaderon {

std::optional<TStripSampleReader::TPiece> TStripSampleReader::TPieceWalk::Peek() {
    // The loop step moves to the next strip and resets FDone, skipping uncounted and finished
    // strips; SampleBytes drops an odd trailing byte.
    for (; FStrip < FOwner->FCounted.size(); ++FStrip, FDone = 0) {
        const std::uint64_t bytes = FOwner->SampleBytes(FStrip);
        if (FOwner->FCounted[FStrip] && FDone < bytes)
            return TPiece{FStrip, FOwner->FOffsets[FStrip] + FDone,
                          std::size_t(std::min<std::uint64_t>(FOwner->FPieceBytes, bytes - FDone))};
    }
    return std::nullopt;
}

void TStripSampleReader::TPieceWalk::Advance() {
    if (const std::optional<TPiece> piece = Peek())
        FDone += piece->Length;
}

// FPieceBytes is the largest multiple of the pixel size not above ReadChunkBytes, or one pixel
// when a pixel is larger.
TStripSampleReader::TStripSampleReader(const TByteSource& AFile, const std::vector<std::uint64_t>& AOffsets,
                                       const std::vector<std::uint64_t>& ACounts, const std::vector<bool>& ACounted,
                                       std::size_t APixelBytes)
    : FFile(AFile), FOffsets(AOffsets), FCounts(ACounts), FCounted(ACounted),
      FPieceBytes(std::max(APixelBytes, ReadChunkBytes / APixelBytes * APixelBytes)) {
    std::size_t used = 0;
    for (TPieceWalk walk(*this); const std::optional<TPiece> piece = walk.Peek(); walk.Advance()) {
        // Fits accepts any piece into an empty batch, so a piece longer than ReadChunkBytes gets a
        // batch alone; FLongestBatch sizes the buffer for it.
        if (!Fits(used, piece->Length) || FBatchStarts.empty()) {
            FBatchStarts.push_back(walk);
            FBatchEnds.push_back(FCountedBytes);
            used = 0;
        }
        used += piece->Length;
        FCountedBytes += piece->Length;
        FBatchEnds.back() = FCountedBytes;
        FLongestBatch = std::max(FLongestBatch, used);
    }
}

std::size_t TStripSampleReader::HalfwayBatch() const {
    // With batch ends {40, 80, 100}, half of 100 is 50. The first end reaching it is at index 1,
    // so the second share starts at batch 2.
    const auto halfway = std::lower_bound(FBatchEnds.begin(), FBatchEnds.end(), FCountedBytes / 2);
    return std::min(std::size_t(halfway - FBatchEnds.begin()) + 1, BatchCount());
}

// Pieces that follow each other in the file are read at once: a strip may be two bytes long.
void TStripSampleReader::FillBatch(std::size_t ABatch, std::uint8_t* ABuffer) const {
    std::size_t used = 0;
    std::size_t runStart = 0; // the bytes [runStart, used) of the buffer are still to be read, from runOffset on
    std::uint64_t runOffset = 0;
    const auto readRun = [&] {
        if (used > runStart)
            FFile.Read(runOffset, ABuffer + runStart, used - runStart);
        runStart = used;
    };
    for (TPieceWalk walk = FBatchStarts[ABatch]; const std::optional<TPiece> piece = walk.Peek(); walk.Advance()) {
        if (!Fits(used, piece->Length))
            break;
        // A piece that does not start right after the pending bytes in the file ends the run. The
        // first piece always starts a run, as nothing is pending.
        if (piece->Offset != runOffset + (used - runStart)) {
            readRun();
            runOffset = piece->Offset;
        }
        used += piece->Length;
    }
    readRun();
}

} // namespace kvaderon
