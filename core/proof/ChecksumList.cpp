/*
 * Reads, parses and writes checksum list lines in the sha256sum text format. ChecksumLine and
 * ParseChecksumLine are the two directions of one line's format; Escaped and Unescaped handle
 * names holding a backslash, line feed or carriage return. TChecksumList opens its file anew for
 * each call. ForEachLine and Find stream lines through TLineReader, while Append and Replace keep
 * the file from OpenLocked for their whole read-then-write. RecordChecksum and HasChecksumLine
 * find the list beside a file and rewrap failures with a message naming the list.
 */
#include "core/proof/ChecksumList.h"

#include "core/CommonTypes.h"
#include "core/platform/LineReader.h"
#include "core/run/RetryableFailure.h"
#include "core/text/PathText.h"
#include "core/text/TextFormat.h"

#include <algorithm>
#include <vector>

namespace kvaderon {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t HashDigits = 64;

bool NeedsEscape(std::string_view AName) {
    return AName.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string Escaped(std::string_view AName) {
    std::string text;
    for (const char c : AName) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += c;
    }
    return text;
}

// The name of an escaped line, or nothing for an escape sha256sum does not write.
std::optional<std::string> Unescaped(std::string_view AName) {
    std::string text;
    for (std::size_t i = 0; i < AName.size(); ++i) {
        if (AName[i] != '\\') {
            text += AName[i];
            continue;
        }
        // A backslash at the very end reads as '\0' and falls to the rejecting branch, so a
        // trailing lone backslash makes the line malformed.
        const char next = ++i < AName.size() ? AName[i] : '\0';
        if (next == '\\')
            text += '\\';
        else if (next == 'n')
            text += '\n';
        else if (next == 'r')
            text += '\r';
        else
            return std::nullopt;
    }
    return text;
}

bool IsHexDigit(char AChar) {
    return (AChar >= '0' && AChar <= '9') || (AChar >= 'a' && AChar <= 'f') || (AChar >= 'A' && AChar <= 'F');
}

// Opens the list for reading; nothing when there is none.
std::unique_ptr<platform::TFile> OpenIfPresent(platform::TFileSystem& AFileSystem, const fs::path& APath) {
    try {
        return AFileSystem.OpenRead(APath);
    } catch (const platform::ESystemError& error) {
        // Only a missing list becomes null, which Find turns into no hash; every other failure is
        // rethrown.
        if (error.Code() == std::errc::no_such_file_or_directory)
            return nullptr;
        throw;
    }
}

// The system's reason alone: the message names the list already.
[[noreturn]] void ThrowListError(const char* AFormat, const fs::path& AList, const std::exception& AError) {
    const auto* system = dynamic_cast<const platform::ESystemError*>(&AError);
    // Uses the text of the system error code when one is set, otherwise the exception's own
    // message.
    const std::string reason =
        system != nullptr && system->Code() ? platform::SystemErrorText(system->Code()) : AError.what();
    throw ESystemFailure(FormatText(AFormat, {PathToUtf8(AList), reason}), SystemErrorOf(AError));
}

} // namespace

std::string ChecksumLine(std::string_view AName, std::string_view AHash) {
    const bool escape = NeedsEscape(AName);
    // For the name a\b the line is a backslash, the hash, two spaces, a\\b and a line feed; a name
    // without such characters is written unchanged with no leading backslash.
    std::string line = escape ? "\\" : "";
    line += AHash;
    line += "  ";
    line += escape ? Escaped(AName) : std::string(AName);
    line += '\n';
    return line;
}

TChecksumEntry ParseChecksumLine(std::string_view ALine) {
    if (!ALine.empty() && ALine.back() == '\r')
        ALine.remove_suffix(1);
    TChecksumEntry entry;
    // The carriage return is dropped first, so a blank CRLF line also counts as a comment.
    if (ALine.empty() || ALine.front() == '#') {
        entry.Kind = TChecksumLineKind::ckComment;
        return entry;
    }
    const bool escaped = ALine.front() == '\\';
    if (escaped)
        ALine.remove_prefix(1);
    // Requires 64 hex digits, a space, then a space or '*', and at least one name character: 67
    // bytes after any escape backslash. Anything else returns the default ckMalformed entry.
    if (ALine.size() < HashDigits + 3 || ALine[HashDigits] != ' ' ||
        (ALine[HashDigits + 1] != ' ' && ALine[HashDigits + 1] != '*') ||
        !std::all_of(ALine.begin(), ALine.begin() + HashDigits, IsHexDigit))
        return entry;
    const std::string_view name = ALine.substr(HashDigits + 2);
    const std::optional<std::string> unescaped = escaped ? Unescaped(name) : std::string(name);
    if (!unescaped)
        return entry;
    entry.Kind = TChecksumLineKind::ckEntry;
    entry.Name = *unescaped;
    entry.Hash = ALine.substr(0, HashDigits);
    std::transform(entry.Hash.begin(), entry.Hash.end(), entry.Hash.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
    return entry;
}

TChecksumList::TChecksumList(platform::TFileSystem& AFileSystem, fs::path APath)
    : FFileSystem(AFileSystem), FPath(std::move(APath)) {}

void TChecksumList::ForEachLine(const std::function<void(std::uint64_t, const TChecksumEntry&)>& AVisit) {
    const std::unique_ptr<platform::TFile> file = FFileSystem.OpenRead(FPath);
    TLineReader reader(*file, FPath);
    std::string line;
    while (reader.Next(line)) {
        // reader.LinesRead() gives the line's number, while FLinesRead is this object's running
        // total across all calls.
        ++FLinesRead;
        AVisit(reader.LinesRead(), ParseChecksumLine(line));
    }
}

std::optional<std::string> TChecksumList::Find(std::string_view AName) {
    const std::unique_ptr<platform::TFile> file = OpenIfPresent(FFileSystem, FPath);
    if (!file)
        return std::nullopt;
    TLineReader reader(*file, FPath);
    std::optional<std::string> hash;
    std::string line;
    while (reader.Next(line)) {
        ++FLinesRead;
        TChecksumEntry entry = ParseChecksumLine(line);
        // Later lines overwrite the hash, so the last line naming AName wins; a name listed twice
        // is not an error.
        if (entry.Kind == TChecksumLineKind::ckEntry && entry.Name == AName)
            hash = std::move(entry.Hash);
    }
    return hash;
}

void TChecksumList::Append(std::string_view AName, std::string_view AHash) {
    const std::unique_ptr<platform::TFile> file = FFileSystem.OpenLocked(FPath);
    AppendLine(*file, AName, AHash);
    file->Close();
}

void TChecksumList::AppendLine(platform::TFile& AFile, std::string_view AName, std::string_view AHash) {
    const std::uint64_t size = AFile.Info().Size;
    std::string text;
    // A line cut short by a crash stays a line of its own instead of swallowing this one.
    char last = '\n';
    // An empty or new file has no last byte, so last stays '\n' and no extra break is written.
    if (size > 0)
        platform::ReadExactly(AFile, size - 1, &last, 1, FPath);
    if (last != '\n')
        text += '\n';
    text += ChecksumLine(AName, AHash);
    AFile.WriteAt(size, text.data(), text.size());
    ++FLinesWritten;
}

void TChecksumList::Replace(std::string_view AName, std::string_view AHash) {
    const std::unique_ptr<platform::TFile> file = FFileSystem.OpenLocked(FPath);
    // Where the hashes of AName's lines stand. A new hash has the old one's length, so the list is
    // changed in place under its lock: it is never replaced, which Windows refuses while it is open.
    std::vector<std::uint64_t> hashesAt;
    TLineReader reader(*file, FPath);
    std::string line;
    while (reader.Next(line)) {
        ++FLinesRead;
        const TChecksumEntry entry = ParseChecksumLine(line);
        if (entry.Kind == TChecksumLineKind::ckEntry && entry.Name == AName)
            hashesAt.push_back(reader.LineStart() + (line.front() == '\\' ? 1 : 0));
    }
    for (const std::uint64_t at : hashesAt) {
        // Only the hash bytes are overwritten; the separator, name and line break after them keep
        // their offsets as long as AHash has the old hash's length.
        file->WriteAt(at, AHash.data(), AHash.size());
        ++FLinesWritten;
    }
    if (hashesAt.empty())
        AppendLine(*file, AName, AHash);
    file->Close();
}

void RecordChecksum(platform::TFileSystem& AFileSystem, const fs::path& AFile, std::string_view AHash, bool AReplace) {
    // The list is the SHA256SUMS of AFile's own folder, and the entry is AFile's bare file name in
    // UTF-8.
    const fs::path list = AFile.parent_path() / checksumListName;
    try {
        TChecksumList checksums(AFileSystem, list);
        if (AReplace)
            checksums.Replace(PathToUtf8(AFile.filename()), AHash);
        else
            checksums.Append(PathToUtf8(AFile.filename()), AHash);
    } catch (const std::exception& error) {
        ThrowListError("Не удалось записать список контрольных сумм %s: %s", list, error);
    }
}

bool HasChecksumLine(platform::TFileSystem& AFileSystem, const fs::path& AFile) {
    const fs::path list = AFile.parent_path() / checksumListName;
    try {
        return TChecksumList(AFileSystem, list).Find(PathToUtf8(AFile.filename())).has_value();
    } catch (const platform::ESystemError& error) {
        ThrowListError("Не удалось прочитать список контрольных сумм %s: %s", list, error);
    }
}

} // namespace kvaderon
