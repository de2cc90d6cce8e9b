/*
 * Reads chunks in order into a ring of SlotCount buffers, on a worker thread when there is more
 * than one chunk. Next waits until the worker has read past the chunks already taken. Release
 * frees the oldest taken slot so the worker may refill it. Exchange swaps the current slot's
 * buffer with the caller's. A failed fill is stored with its chunk's read count and raised when
 * the caller reaches that chunk.
 */
#include "core/inversion/ChunkReader.h"

#include <algorithm>
#include <stdexcept>

namespace kvaderon {

namespace {

// Every slot is sized to the longest [start, end) range; no chunks give 0.
std::size_t LongestChunk(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& AChunks) {
    std::uint64_t longest = 0;
    for (const auto& [start, end] : AChunks)
        longest = std::max(longest, end - start);
    return std::size_t(longest);
}

} // namespace

TChunkReader::TChunkReader(std::size_t AChunkCount, std::size_t ABufferBytes, TFill AFill)
    : FChunkCount(AChunkCount), FFill(std::move(AFill)),
      FSlots(AChunkCount > 1 ? SlotCount : 1, std::vector<std::uint8_t>(ABufferBytes)) {
    if (FChunkCount > 1)
        FThread = std::thread([this] { Work(); });
}

TChunkReader::TChunkReader(const TByteSource& ASource,
                           const std::vector<std::pair<std::uint64_t, std::uint64_t>>& AChunks)
    : TChunkReader(AChunks.size(), LongestChunk(AChunks),
                   [&ASource, &AChunks](std::size_t AChunk, std::uint8_t* ABuffer) {
                       const auto [start, end] = AChunks[AChunk];
                       ASource.Read(start, ABuffer, std::size_t(end - start));
                   }) {}

TChunkReader::~TChunkReader() {
    if (!FThread.joinable())
        return;
    {
        const std::lock_guard lock(FLock);
        FStopping = true;
    }
    FChanged.notify_all();
    FThread.join();
}

std::uint8_t* TChunkReader::Next() {
    if (FTaken == FChunkCount)
        throw std::logic_error("Чтение после последнего блока файла");
    // No thread means one chunk, filled here into the only slot.
    if (!FThread.joinable()) {
        FFill(FTaken++, FSlots.front().data());
        return FSlots.front().data();
    }
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FRead > FTaken; });
    // The failure belongs to chunk FRead - 1. With FRead 3 and chunk 2 failed, chunks 0 and 1 are
    // still handed out, and the failure is raised at FTaken 2.
    if (FFailure && FRead == FTaken + 1)
        std::rethrow_exception(FFailure);
    return FSlots[FTaken++ % SlotCount].data();
}

void TChunkReader::Exchange(std::vector<std::uint8_t>& ABuffer) {
    // FTaken - 1 is the chunk Next last gave; the modulo of FSlots.size() serves both the one-slot
    // and the ring case.
    FSlots[(FTaken - 1) % FSlots.size()].swap(ABuffer);
}

void TChunkReader::Release() {
    {
        const std::lock_guard lock(FLock);
        ++FReleased;
    }
    FChanged.notify_all();
}

void TChunkReader::Work() {
    for (std::size_t chunk = 0; chunk < FChunkCount; ++chunk) {
        {
            std::unique_lock lock(FLock);
            // The worker stays at most SlotCount chunks ahead of Release. With FReleased 1, chunk
            // 4 waits, since it reuses slot 1, which still holds chunk 1.
            FChanged.wait(lock, [&] { return FStopping || chunk - FReleased < SlotCount; });
            if (FStopping)
                return;
        }
        std::exception_ptr failure;
        try {
            FFill(chunk, FSlots[chunk % SlotCount].data());
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(FLock);
            FFailure = failure;
            ++FRead;
        }
        FChanged.notify_all();
        // Nothing after a failed chunk is read.
        if (failure)
            return;
    }
}

} // namespace kvaderon
