// A file's reading cut into two shares, each read and worked on by a thread of its own: on two
// cores this reads at the speed of the system's cache, where one thread reading for another only
// hands the copies over. What the shares find is joined in file order, so the result is the one
// that a single pass from the start would give.
#pragma once

#include "core/tiff/ByteSource.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace kvaderon {

// Below this many bytes a file is read in one share: a second thread would cost more than it saves.
constexpr std::uint64_t TwoSharesMinimumBytes = 2 * ReadChunkBytes;

// Runs AFirst on the calling thread and ASecond on a thread of its own at the same time, and waits
// for both. A failure of AFirst is raised before one of ASecond, as a pass in order would meet it
// first. AFirst sets AStop once the second share cannot change the result (a difference found);
// then a failure of ASecond does not count either. AStop is also set when AFirst fails; ASecond is
// to end soon after it is set. Without a thread to be had, ASecond runs after AFirst.
void RunTwoShares(const std::function<void()>& AFirst, const std::function<void()>& ASecond, std::atomic<bool>& AStop);

} // namespace kvaderon
