/*
 * Reads a file as lines through one reused 64 KiB block. Fill loads the next block at FFileAt, and
 * Next scans it for line feeds, refilling whenever a line runs past the block's end. FBlockAt and
 * FBlockUsed mark the unread part of the block.
 */
#include "core/platform/LineReader.h"

#include <algorithm>

namespace kvaderon {

namespace {

constexpr std::size_t BlockBytes = 64 * 1024;

} // namespace

TLineReader::TLineReader(platform::TFile& AFile, std::filesystem::path APath, std::size_t AMaxLine)
    : FFile(AFile), FPath(std::move(APath)), FMaxLine(AMaxLine), FBlock(BlockBytes) {}

bool TLineReader::Fill() {
    FBlockUsed = FFile.ReadAt(FFileAt, FBlock.data(), FBlock.size());
    FFileAt += FBlockUsed;
    FBlockAt = 0;
    return FBlockUsed > 0;
}

bool TLineReader::Next(std::string& ALine) {
    ALine.clear();
    // File offset of the next unread byte. For example, FFileAt 65536, FBlockUsed 65536 and
    // FBlockAt 10 give 10.
    FLineStart = FFileAt - FBlockUsed + FBlockAt;
    bool any = false;
    for (;;) {
        if (FBlockAt == FBlockUsed && !Fill())
            break;
        any = true;
        const auto begin = FBlock.begin() + std::ptrdiff_t(FBlockAt);
        const auto end = FBlock.begin() + std::ptrdiff_t(FBlockUsed);
        const auto feed = std::find(begin, end, '\n');
        // The min keeps this at 0 once the line has reached FMaxLine. The rest of the line is
        // still scanned up to its feed but not kept.
        const std::size_t room = FMaxLine - std::min(FMaxLine, ALine.size());
        ALine.append(begin, begin + std::min<std::ptrdiff_t>(feed - begin, std::ptrdiff_t(room)));
        FBlockAt = std::size_t(feed - FBlock.begin());
        if (feed != end) {
            ++FBlockAt;
            break;
        }
    }
    if (any)
        ++FLinesRead;
    return any;
}

} // namespace kvaderon
