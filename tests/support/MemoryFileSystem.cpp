/*
 * Implements the in-memory file system as a map from path to a shared node holding bytes,
 * permissions, times, a lock flag and an open count. Each TMemoryFile keeps its node shared, so
 * renaming or removing the path leaves open handles working on the same bytes. Almost every
 * operation first passes through Call under the recursive lock, which counts the call, runs
 * BeforeCall and throws the injected fault when it is due. OpenLocked waits on FUnlocked until the
 * holder's Close or destructor clears the node's lock flag.
 */
#include "tests/support/MemoryFileSystem.h"

#include "core/platform/SystemError.h"
#include "core/text/PathText.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace kvaderon::test {

namespace fs = std::filesystem;
using platform::ThrowSystemError;

class TMemoryFile final : public platform::TFile {
public:
    TMemoryFile(TMemoryFileSystem& AOwner, std::shared_ptr<TMemoryFileSystem::TNode> ANode, fs::path APath,
                bool AHoldsLock = false)
        : FOwner(AOwner), FNode(std::move(ANode)), FPath(std::move(APath)), FHoldsLock(AHoldsLock) {
        // These counters are not guarded here: OpenRead, CreateNew and OpenLocked each build the
        // handle while they already hold FLock.
        ++FOwner.FOpenFiles;
        ++FNode->Open;
    }
    ~TMemoryFile() override {
        const std::lock_guard lock(FOwner.FLock);
        // After Close, FNode is null, so the destructor does not decrement the counters a second
        // time.
        if (FNode) {
            --FOwner.FOpenFiles;
            --FNode->Open;
        }
        Unlock();
    }

    platform::TFileInfo Info() override {
        const std::lock_guard lock(FOwner.FLock);
        FOwner.Call("Сбой чтения свойств файла", FPath);
        return {FNode->Bytes.size(), FNode->Permissions, FNode->Times};
    }

    std::size_t ReadAt(std::uint64_t AOffset, void* AData, std::size_t ALength) override {
        const std::lock_guard lock(FOwner.FLock);
        FOwner.Call("Не удалось прочитать файл", FPath);
        const auto& bytes = FNode->Bytes;
        // The read is counted before it is clamped, and testing ALength first keeps the
        // subtraction from wrapping. Example: a 10-byte file read at offset 8 for 4 bytes is
        // counted and returns 2.
        if (ALength > bytes.size() || AOffset > bytes.size() - ALength)
            ++FOwner.FReadsPastTheEnd;
        if (AOffset >= bytes.size())
            return 0;
        const std::size_t length = std::min<std::uint64_t>(ALength, bytes.size() - AOffset);
        std::memcpy(AData, bytes.data() + AOffset, length);
        FOwner.FBytesRead += length;
        return length;
    }

    void WriteAt(std::uint64_t AOffset, const void* AData, std::size_t ALength) override {
        const std::lock_guard lock(FOwner.FLock);
        FOwner.Call("Не удалось записать файл", FPath);
        auto& bytes = FNode->Bytes;
        // Writing past the end grows the file and zero-fills the gap. Example: a 4-byte file
        // written at offset 10 with 2 bytes becomes 12 bytes long, with bytes 4 to 9 zero.
        if (bytes.size() < AOffset + ALength)
            bytes.resize(std::size_t(AOffset + ALength));
        std::memcpy(bytes.data() + AOffset, AData, ALength);
    }

    void SetTimes(const platform::TFileTimes& ATimes) override {
        const std::lock_guard lock(FOwner.FLock);
        FOwner.Call("Не удалось установить время изменения файла", FPath);
        FNode->Times = ATimes;
    }

    void Close() override {
        const std::lock_guard lock(FOwner.FLock);
        if (!FNode)
            return;
        // The handle is released and the counts are dropped before Call. An injected fault on
        // close therefore still leaves the file closed and unlocked, and a repeated Close returns
        // early.
        Unlock();
        --FNode->Open;
        FNode.reset();
        --FOwner.FOpenFiles;
        FOwner.Call("Не удалось записать файл", FPath);
    }

private:
    // Only the handle that took the lock releases it, and only once. Clearing the flag wakes every
    // OpenLocked call that is waiting on this node.
    void Unlock() {
        if (!FHoldsLock || !FNode)
            return;
        FHoldsLock = false;
        FNode->Locked = false;
        FOwner.FUnlocked.notify_all();
    }

    TMemoryFileSystem& FOwner;
    std::shared_ptr<TMemoryFileSystem::TNode> FNode;
    fs::path FPath;
    bool FHoldsLock;
};

// Setup writes are not counted and cannot fail. An existing node is reused, so handles already
// open on it read the new bytes.
void TMemoryFileSystem::Write(const fs::path& APath, std::vector<std::uint8_t> ABytes) {
    const std::lock_guard lock(FLock);
    auto& node = FFiles[APath];
    if (!node)
        node = std::make_shared<TNode>();
    node->Bytes = std::move(ABytes);
}

TMemoryFileSystem::TNode& TMemoryFileSystem::Node(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    // The reference outlives the lock, and at() throws when no file has the path.
    return *FFiles.at(APath);
}

bool TMemoryFileSystem::Exists(const fs::path& APath) const {
    const std::lock_guard lock(FLock);
    return FFiles.count(APath) != 0;
}

std::vector<std::string> TMemoryFileSystem::Paths() const {
    const std::lock_guard lock(FLock);
    std::vector<std::string> paths;
    // The map keeps paths in path order, so the list comes out sorted.
    for (const auto& [path, node] : FFiles)
        paths.push_back(PathToUtf8(path));
    return paths;
}

void TMemoryFileSystem::FailCall(std::size_t ANth, std::errc AError, bool AAndAfter) {
    // The count is relative to the calls made so far: with 7 made, ANth 1 fails call 8. The value
    // 0 disables the fault, and since FCalls is at least 1 when tested, it can never match.
    FFailAt = ANth == 0 ? 0 : FCalls + ANth;
    FError = AError;
    FFailAfter = AAndAfter;
}

// The lock is recursive because most callers already hold FLock when they get here.
void TMemoryFileSystem::Call(const char* AOperation, const fs::path& APath) {
    const std::lock_guard lock(FLock);
    ++FCalls;
    if (BeforeCall)
        BeforeCall(FCalls);
    if (FCalls == FFailAt || (FFailAfter && FFailAt != 0 && FCalls > FFailAt))
        ThrowSystemError(std::string(AOperation) + " " + PathToUtf8(APath), std::make_error_code(FError));
}

std::unique_ptr<platform::TFile> TMemoryFileSystem::OpenRead(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    Call("Не удалось открыть файл", APath);
    const auto found = FFiles.find(APath);
    // A path with no file of its own, but with some file below it, is a folder and gets a
    // different error from a missing file.
    if (found == FFiles.end() && IsFolder(APath))
        throw platform::ENotRegularFile(APath, true);
    if (found == FFiles.end())
        ThrowSystemError("Не удалось открыть файл " + PathToUtf8(APath),
                         std::make_error_code(std::errc::no_such_file_or_directory));
    return std::make_unique<TMemoryFile>(*this, found->second, APath);
}

std::unique_ptr<platform::TFile> TMemoryFileSystem::CreateNew(const fs::path& APath, std::uint32_t APermissions) {
    const std::lock_guard lock(FLock);
    Call("Не удалось создать файл", APath);
    if (Exists(APath))
        ThrowSystemError("Не удалось создать файл " + PathToUtf8(APath), std::make_error_code(std::errc::file_exists));
    auto node = std::make_shared<TNode>();
    // The permissions are stored exactly as given; CreationMask is not applied here.
    node->Permissions = APermissions;
    FFiles[APath] = node;
    return std::make_unique<TMemoryFile>(*this, node, APath);
}

std::unique_ptr<platform::TFile> TMemoryFileSystem::OpenLocked(const fs::path& APath) {
    std::unique_lock lock(FLock);
    // The call is counted once, before the wait, however long the wait lasts.
    Call("Не удалось заблокировать файл", APath);
    // The node looked up again after each wait: a holder may have renamed another file onto APath.
    FUnlocked.wait(lock, [&] { return FFiles.count(APath) == 0 || !FFiles[APath]->Locked; });
    auto& node = FFiles[APath];
    if (!node)
        node = std::make_shared<TNode>();
    node->Locked = true;
    return std::make_unique<TMemoryFile>(*this, node, APath, true);
}

void TMemoryFileSystem::Rename(const fs::path& AFrom, const fs::path& ATo, platform::TRenameMode AMode) {
    const std::lock_guard lock(FLock);
    // The call, and the fault if one is due, name the target path. Then the checks run in order: a
    // missing source, a no-replace clash, and a target that is open.
    Call("Не удалось записать файл", ATo);
    const auto found = FFiles.find(AFrom);
    if (found == FFiles.end())
        ThrowSystemError("Не удалось записать файл " + PathToUtf8(ATo),
                         std::make_error_code(std::errc::no_such_file_or_directory));
    if (AMode == platform::TRenameMode::rmNoReplace && Exists(ATo))
        ThrowSystemError("Не удалось записать файл " + PathToUtf8(ATo), std::make_error_code(std::errc::file_exists));
    if (Exists(ATo) && FFiles.at(ATo)->Open > 0)
        ThrowSystemError("Не удалось записать файл " + PathToUtf8(ATo),
                         std::make_error_code(std::errc::permission_denied));
    // The node itself moves, so handles open on AFrom keep reading and writing it under ATo.
    auto node = found->second;
    FFiles.erase(found);
    FFiles[ATo] = std::move(node);
}

void TMemoryFileSystem::Remove(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    Call("Не удалось удалить файл", APath);
    // Handles still open on the removed file keep its node alive.
    if (FFiles.erase(APath) == 0)
        ThrowSystemError("Не удалось удалить файл " + PathToUtf8(APath),
                         std::make_error_code(std::errc::no_such_file_or_directory));
}

bool TMemoryFileSystem::IsSameFile(const fs::path& AFirst, const fs::path& ASecond) {
    const std::lock_guard lock(FLock);
    Call("Не удалось сравнить файлы", AFirst);
    // Compares node identity. The result is false when either path is missing.
    return Exists(AFirst) && Exists(ASecond) && FFiles.at(AFirst) == FFiles.at(ASecond);
}

bool TMemoryFileSystem::IsFolder(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    // A trailing separator ("/out/") names the same folder.
    const fs::path folder = APath.has_filename() ? APath : APath.parent_path();
    for (const auto& [path, node] : FFiles) {
        // The paths are compared component by component, not as strings, so "/ou" is not a folder
        // of "/out/a.tif". A path that is itself a file has no rest left over and is not a folder.
        const auto [folderEnd, pathRest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
        if (folderEnd == folder.end() && pathRest != path.end())
            return true;
    }
    return false;
}

bool TMemoryFileSystem::FileExists(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    return Exists(APath);
}

std::optional<std::uint64_t> TMemoryFileSystem::FileSize(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    const auto found = FFiles.find(APath);
    if (found == FFiles.end())
        return std::nullopt;
    return found->second->Bytes.size();
}

fs::path TMemoryFileSystem::ResolvedPath(const fs::path& APath) {
    // The path is normalised lexically only, with no call counted, so it can never fail.
    return APath.lexically_normal();
}

void TMemoryFileSystem::CreateFolders(const fs::path& APath) {
    // Folders exist only as prefixes of file paths, so this only counts the call and offers a
    // point where a fault can be injected.
    Call("Не удалось создать папку", APath);
}

fs::path TMemoryFileSystem::LinkTarget(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    Call("Не удалось открыть файл", APath);
    // There are no links here, so every path is its own target.
    return APath;
}

std::vector<platform::TFolderEntry> TMemoryFileSystem::ListFolder(const fs::path& APath) {
    const std::lock_guard lock(FLock);
    Call("Не удалось прочитать папку", APath);
    std::vector<platform::TFolderEntry> entries;
    std::set<fs::path> seen;
    for (const auto& [path, node] : FFiles) {
        const auto [folderEnd, pathRest] = std::mismatch(APath.begin(), APath.end(), path.begin(), path.end());
        // Only the first component below APath is kept, and the set lists each one once. Example:
        // "/in/a.tif", "/in/sub/b.tif" and "/in/sub/c.tif" give "/in/a.tif" as a file and
        // "/in/sub" once as a folder. A path with no files below it gives an empty list, not an
        // error.
        if (folderEnd != APath.end() || pathRest == path.end() || !seen.insert(*pathRest).second)
            continue;
        const fs::path entry = APath / *pathRest;
        const bool folder = std::next(pathRest) != path.end();
        entries.push_back({entry, folder ? platform::TEntryKind::ekFolder : platform::TEntryKind::ekFile,
                           pathRest->string().starts_with(".")});
    }
    return entries;
}

} // namespace kvaderon::test
