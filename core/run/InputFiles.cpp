/*
 * Turns the paths a run is given into its input list. A path that is not a folder passes through
 * unchanged, and a folder is walked depth-first by TFolderWalk, which appends each TIFF file in
 * path order together with its subfolder and the folder named. WalkInputPaths serves both public
 * entry points. FindInputFiles keeps unreadable or TIFF-less folders as error entries and skips
 * the excluded destination. ExpandInputPaths excludes nothing and lets the first read error
 * escape.
 */
#include "core/run/InputFiles.h"

#include "core/platform/SystemError.h"
#include "core/run/TargetPath.h"
#include "core/text/PathText.h"

#include <algorithm>
#include <set>

namespace kvaderon {

namespace fs = std::filesystem;

namespace {

struct TFolderWalk {
    fs::path Named; // the folder named
    // Excluded and Files are references, so a walk must not outlive the caller's path and vector;
    // one Files vector is shared across every named path, so entries pile up in argument order.
    const fs::path& Excluded;
    platform::TFileSystem& FileSystem;
    bool KeepErrors; // a folder that cannot be read is an entry; otherwise its error is raised
    std::vector<TInputFile>& Files;

    // Adds the TIFF files under AFolder; links to folders are never followed, so no loop can form.
    void Add(const fs::path& AFolder, const fs::path& ASubfolder) {
        std::vector<platform::TFolderEntry> entries;
        try {
            entries = FileSystem.ListFolder(AFolder);
        } catch (const platform::ESystemError& error) {
            // Rethrowing is what stops ExpandInputPaths at the first unreadable folder; with
            // KeepErrors the folder becomes one entry carrying the system message, and its
            // siblings are still walked.
            if (!KeepErrors)
                throw;
            Files.push_back({AFolder, ASubfolder, Named, error.what()});
            return;
        }
        // Sorting before recursing makes the list path-ordered whatever order the file system
        // reports entries in.
        std::sort(entries.begin(), entries.end(),
                  [](const platform::TFolderEntry& A, const platform::TFolderEntry& B) { return A.Path < B.Path; });
        for (const platform::TFolderEntry& entry : entries) {
            if (entry.Hidden)
                continue;
            if (entry.Kind == platform::TEntryKind::ekFolder) {
                // An empty Excluded leaves nothing out; otherwise the destination folder, when it
                // lies under a named folder, is not walked, so a run does not take its own outputs
                // as inputs.
                if (Excluded.empty() || !IsSameFolder(entry.Path, Excluded, FileSystem))
                    Add(entry.Path, ASubfolder / entry.Path.filename());
            } else if (entry.Kind == platform::TEntryKind::ekFile && IsTiffFileName(entry.Path)) {
                Files.push_back({entry.Path, ASubfolder, Named, {}});
            }
        }
    }
};

} // namespace

bool IsTiffFileName(const fs::path& APath) {
    std::string extension = PathToUtf8(APath.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char ALetter) {
        // Only ASCII capitals are lowered (plus 32 maps 'A'..'Z' to 'a'..'z'), so ".TIF" and
        // ".Tiff" match while other UTF-8 bytes pass untouched.
        return char(ALetter >= 'A' && ALetter <= 'Z' ? ALetter + 32 : ALetter);
    });
    return extension == ".tif" || extension == ".tiff";
}

namespace {

std::vector<TInputFile> WalkInputPaths(const std::vector<fs::path>& APaths, const fs::path& AExcluded,
                                       platform::TFileSystem& AFileSystem, bool AKeepErrors) {
    std::vector<TInputFile> files;
    for (const fs::path& path : APaths) {
        // A non-folder path, whether it exists or not, goes in with empty Subfolder and Folder.
        if (!AFileSystem.IsFolder(path)) {
            files.push_back({path, {}, {}, {}});
            continue;
        }
        const std::size_t before = files.size();
        TFolderWalk{path, AExcluded, AFileSystem, AKeepErrors, files}.Add(path, {});
        // An unchanged size means the named folder added nothing, e.g. it holds only hidden or
        // non-TIFF files; an unreadable folder already added its own error entry, so it gets no
        // second one.
        if (files.size() == before && AKeepErrors)
            files.push_back({path, {}, path, NoTiffFilesText + PathToUtf8(path)});
    }
    return files;
}

} // namespace

std::vector<TInputFile> FindInputFiles(const std::vector<fs::path>& APaths, const fs::path& AExcluded,
                                       platform::TFileSystem& AFileSystem) {
    return WalkInputPaths(APaths, AExcluded, AFileSystem, true);
}

std::vector<TInputFile> ExpandInputPaths(const std::vector<fs::path>& APaths, platform::TFileSystem& AFileSystem) {
    return WalkInputPaths(APaths, {}, AFileSystem, false);
}

std::size_t CountFolders(const std::vector<TInputFile>& AFiles) {
    // The set keeps each parent path once; an error entry's Path is a folder, so it counts that
    // folder's parent.
    std::set<fs::path> folders;
    for (const TInputFile& file : AFiles)
        folders.insert(file.Path.parent_path());
    return folders.size();
}

bool CreateOutputFolder(const fs::path& AFolder, platform::TFileSystem& AFileSystem) {
    AFileSystem.CreateFolders(AFolder);
    // The IsFolder check reports false when the call returns without a folder being there, e.g.
    // when a file already stands at that path.
    return AFileSystem.IsFolder(AFolder);
}

} // namespace kvaderon
