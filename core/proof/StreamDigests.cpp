/*
 * Hashes a pass's input and output chunks on two worker threads through a ring of slots guarded by
 * one mutex and condition variable. The caller takes a slot from Acquire, fills it and calls
 * Submit. Each worker hashes the slots in order and advances its own Hashed count. Acquire waits
 * until the slower stream is less than one ring's length behind FSubmitted, and Finish waits until
 * both counts reach FSubmitted. When threads are not used, Submit hashes the slot at once.
 */
#include "core/proof/StreamDigests.h"

#include <algorithm>
#include <system_error>

namespace kvaderon {

TStreamDigests::TStreamDigests(std::size_t AChunkBytes, bool AHashInput, bool AThreaded)
    : FSlots(AThreaded ? SlotCount : 1) {
    for (auto& slot : FSlots) {
        slot.Input.resize(AHashInput ? AChunkBytes : 0);
        slot.Output.resize(AChunkBytes);
    }
    FInput.Wanted = AHashInput;
    FInput.Bytes = &TSlot::Input;
    FOutput.Bytes = &TSlot::Output;
    if (!AThreaded)
        return;
    try {
        if (AHashInput)
            FInput.Thread = std::thread([this] { Work(FInput); });
        FOutput.Thread = std::thread([this] { Work(FOutput); });
    } catch (const std::system_error&) {
        // Submit hashes on the caller's thread.
    }
    // If the output thread failed to start but the input one started, the input thread is stopped
    // and joined and FClosing is reset, so the object works without threads.
    if (!Threaded() && FInput.Thread.joinable()) {
        {
            const std::lock_guard lock(FLock);
            FClosing = true;
        }
        FChanged.notify_all();
        FInput.Thread.join();
        FClosing = false;
    }
}

TStreamDigests::~TStreamDigests() {
    if (!Threaded())
        return;
    {
        const std::lock_guard lock(FLock);
        FClosing = true;
    }
    FChanged.notify_all();
    if (FInput.Thread.joinable())
        FInput.Thread.join();
    FOutput.Thread.join();
}

TStreamDigests::TSlot& TStreamDigests::Acquire() {
    std::unique_lock lock(FLock);
    // Example with 4 slots: after 6 submits, with the slower stream at 2 hashed, 6 - 2 = 4 is not
    // below 4, so the caller waits. Slot 6 % 4 = 2 is handed out again only after both streams
    // have hashed slot 2.
    FChanged.wait(lock, [&] { return FSubmitted - std::min(InputHashed(), FOutput.Hashed) < FSlots.size(); });
    return FSlots[FSubmitted % FSlots.size()];
}

void TStreamDigests::Submit() {
    if (!Threaded()) {
        for (TStream* stream : {&FInput, &FOutput}) {
            Hash(*stream, FSlots[FSubmitted % FSlots.size()]);
            ++stream->Hashed;
        }
        ++FSubmitted;
        return;
    }
    {
        const std::lock_guard lock(FLock);
        ++FSubmitted;
    }
    FChanged.notify_all();
}

TStreamHashes TStreamDigests::Finish() {
    {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [&] { return InputHashed() == FSubmitted && FOutput.Hashed == FSubmitted; });
    }
    for (const TStream* stream : {&FInput, &FOutput})
        if (stream->Failure)
            std::rethrow_exception(stream->Failure);
    return {FInput.Wanted ? FInput.Digest.FinishHex() : std::string(), FOutput.Digest.FinishHex()};
}

void TStreamDigests::Hash(TStream& AStream, const TSlot& ASlot) {
    if (AStream.Failure || !AStream.Wanted)
        return;
    try {
        AStream.Digest.Update((ASlot.*AStream.Bytes).data(), ASlot.Length);
    } catch (...) {
        AStream.Failure = std::current_exception();
    }
}

// A stream's Failure is written only by its thread while it runs, and read by Finish after the
// last slot.
void TStreamDigests::Work(TStream& AStream) {
    for (;;) {
        const TSlot* slot = nullptr;
        {
            std::unique_lock lock(FLock);
            FChanged.wait(lock, [&] { return FClosing || AStream.Hashed < FSubmitted; });
            // A worker returns only when FClosing is set and it has caught up, so slots already
            // submitted are still hashed before it exits.
            if (AStream.Hashed == FSubmitted)
                return;
            slot = &FSlots[AStream.Hashed % FSlots.size()];
        }
        Hash(AStream, *slot);
        {
            const std::lock_guard lock(FLock);
            ++AStream.Hashed;
        }
        FChanged.notify_all();
    }
}

} // namespace kvaderon
