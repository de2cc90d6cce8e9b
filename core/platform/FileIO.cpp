/*
 * Holds the file-system parts shared by every platform. The default TFileSystem queries are built
 * on std::filesystem calls given an error_code, so most report failure by their result.
 * CreateFolders, LinkTarget and ListFolder instead raise ESystemError naming the path. The file
 * also holds the refusal of non-regular files and ReadExactly over TFile::ReadAt, while
 * IsHiddenEntry comes from each platform's own file.
 */
#include "core/platform/FileIO.h"

#include "core/platform/SystemError.h"
#include "core/text/PathText.h"

namespace kvaderon::platform {

namespace fs = std::filesystem;

// A name starting with "." and, on Windows, an entry with the hidden attribute; in
// FileIO_posix.cpp and FileIO_win32.cpp.
bool IsHiddenEntry(const fs::path& APath);

ENotRegularFile::ENotRegularFile(const std::filesystem::path& APath, bool AFolder)
    : ESystemError(
          (AFolder ? "Указан путь к папке, а не к файлу: " : "Это не обычный файл (канал, устройство или сокет): ") +
              PathToUtf8(APath),
          std::make_error_code(AFolder ? std::errc::is_a_directory : std::errc::no_such_device)) {}

bool TFileSystem::IsSameFile(const std::filesystem::path& AFirst, const std::filesystem::path& ASecond) {
    std::error_code error;
    // A missing path or other failure makes equivalent report an error, and the answer is false
    // instead of an exception.
    return std::filesystem::equivalent(AFirst, ASecond, error) && !error;
}

bool TFileSystem::IsFolder(const std::filesystem::path& APath) {
    std::error_code error;
    return std::filesystem::is_directory(APath, error);
}

bool TFileSystem::FileExists(const fs::path& APath) {
    // The entry itself, not what a link points to: whatever a rename onto APath would replace.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(APath, error);
    // A dangling link still has a status of its own, so it counts. A folder, or a path whose
    // status cannot be learned, does not.
    return !error && fs::exists(status) && !fs::is_directory(status);
}

std::optional<std::uint64_t> TFileSystem::FileSize(const fs::path& APath) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(APath, error);
    if (error)
        return std::nullopt;
    return std::uint64_t(size);
}

fs::path TFileSystem::ResolvedPath(const fs::path& APath) {
    std::error_code error;
    // weakly_canonical resolves links only as far as the path exists. When it fails, the fallback
    // normalizes . and .. in the text alone, without following any link.
    fs::path resolved = fs::weakly_canonical(fs::absolute(APath, error), error);
    if (error)
        resolved = fs::absolute(APath, error).lexically_normal();
    return resolved;
}

void TFileSystem::CreateFolders(const fs::path& APath) {
    std::error_code error;
    // A folder that already exists is no error.
    fs::create_directories(APath, error);
    if (error)
        ThrowSystemError("Не удалось создать папку " + PathToUtf8(APath), error);
}

std::filesystem::path TFileSystem::LinkTarget(const std::filesystem::path& APath) {
    std::error_code error;
    // Anything that is not a link, or a path that cannot be examined, comes back unchanged;
    // canonical follows the whole chain of links.
    if (!std::filesystem::is_symlink(APath, error))
        return APath;
    std::filesystem::path target = std::filesystem::canonical(APath, error);
    if (error)
        ThrowSystemError("Не удалось открыть файл " + PathToUtf8(APath), error);
    return target;
}

std::vector<TFolderEntry> TFileSystem::ListFolder(const std::filesystem::path& APath) {
    std::vector<TFolderEntry> entries;
    std::error_code error;
    fs::directory_iterator entry(APath, error);
    // increment(error) ends the loop at the first failure, which then raises. An entry whose kind
    // cannot be learned is listed as a file.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code kindError;
        TEntryKind kind = TEntryKind::ekFile;
        // is_directory follows links, so a link to a folder reaches here and is told apart by
        // is_symlink.
        if (entry->is_directory(kindError))
            kind = entry->is_symlink(kindError) ? TEntryKind::ekLinkedFolder : TEntryKind::ekFolder;
        entries.push_back({entry->path(), kind, IsHiddenEntry(entry->path())});
    }
    if (error)
        ThrowSystemError("Не удалось прочитать папку " + PathToUtf8(APath), error);
    return entries;
}

void ReadExactly(TFile& AFile, std::uint64_t AOffset, void* AData, std::size_t ALength,
                 const std::filesystem::path& APath) {
    // ReadAt returns fewer bytes only at the file's end, so a short read means the file shrank
    // after its size was learned.
    if (AFile.ReadAt(AOffset, AData, ALength) != ALength)
        throw ESystemError("Файл стал короче во время чтения: " + PathToUtf8(APath),
                           std::make_error_code(std::errc::io_error));
}

} // namespace kvaderon::platform
