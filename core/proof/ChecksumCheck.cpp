/*
 * Verifies each file a checksum list names by hashing it and comparing the result with the hash on
 * its line. FileSha256 streams a file through SHA-256 in 1 MiB blocks. CheckChecksumList walks
 * TChecksumList::ForEachLine and reports each non-comment line through the callback, in list
 * order, as a TChecksumCheck.
 */
#include "core/proof/ChecksumCheck.h"

#include "core/platform/Sha256.h"
#include "core/proof/ChecksumList.h"
#include "core/text/PathText.h"

#include <vector>

namespace kvaderon {

namespace fs = std::filesystem;

std::string FileSha256(platform::TFileSystem& AFileSystem, const fs::path& APath) {
    const std::unique_ptr<platform::TFile> file = AFileSystem.OpenRead(APath);
    platform::TSha256 digest;
    std::vector<char> block(std::size_t(1) << 20);
    // Reads until ReadAt returns 0, which ends the file, and advances the offset by each block's
    // actual length.
    for (std::uint64_t at = 0;;) {
        const std::size_t got = file->ReadAt(at, block.data(), block.size());
        if (got == 0)
            break;
        digest.Update(block.data(), got);
        at += got;
    }
    return digest.FinishHex();
}

void CheckChecksumList(platform::TFileSystem& AFileSystem, const fs::path& AList,
                       const std::function<void(const TChecksumCheck&)>& AReport) {
    TChecksumList list(AFileSystem, AList);
    list.ForEachLine([&](std::uint64_t ALineNumber, const TChecksumEntry& AEntry) {
        if (AEntry.Kind == TChecksumLineKind::ckComment)
            return;
        TChecksumCheck check;
        check.LineNumber = ALineNumber;
        // A malformed line is reported with only its number and keeps the default cvMalformed
        // verdict.
        if (AEntry.Kind == TChecksumLineKind::ckMalformed) {
            AReport(check);
            return;
        }
        check.Name = AEntry.Name;
        check.File = AList.parent_path() / Utf8ToPath(AEntry.Name);
        check.Expected = AEntry.Hash;
        try {
            check.Actual = FileSha256(AFileSystem, check.File);
            check.Verdict = check.Actual == check.Expected ? TChecksumVerdict::cvMatches : TChecksumVerdict::cvDiffers;
        } catch (const platform::ESystemError& error) {
            // A missing file has a verdict of its own and no Error text; any other read failure
            // keeps the system's message.
            const bool missing = error.Code() == std::errc::no_such_file_or_directory;
            check.Verdict = missing ? TChecksumVerdict::cvMissing : TChecksumVerdict::cvUnreadable;
            if (!missing)
                check.Error = error.what();
        }
        AReport(check);
    });
}

} // namespace kvaderon
