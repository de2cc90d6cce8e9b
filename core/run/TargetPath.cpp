/*
 * Computes target paths and the tests that decide them: TargetPathFor asks IsSameFolder whether to
 * rename and BuildTargetPath forms the name. PathComparisonKey gives one text per file by
 * resolving the path and folding letter case with FoldCase.
 */
#include "core/run/TargetPath.h"

#include "core/text/PathText.h"

namespace kvaderon {

namespace fs = std::filesystem;

bool IsNamePart(std::string_view APart) {
    // The separator set is built with length 3 so that the NUL byte belongs to it; a plain string
    // literal would end before it.
    return APart.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos && APart != "." && APart != "..";
}

fs::path BuildTargetPath(const fs::path& AInputFile, const fs::path& AOutputFolder, bool AAddPrefixAndPostfix,
                         const std::string& APrefix, const std::string& APostfix) {
    std::string name = PathToUtf8(AInputFile.filename());
    if (AAddPrefixAndPostfix) {
        // Only the last dot counts: with prefix "! ", "a.b.jpg" becomes "! a.b.tif" and "scan"
        // becomes "! scan.tif".
        const auto dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
        name = APrefix + name + APostfix + ".tif";
    }
    return AOutputFolder / Utf8ToPath(name);
}

fs::path TargetPathFor(const fs::path& AInputFile, const fs::path& AOutputFolder, const std::string& APrefix,
                       const std::string& APostfix, platform::TFileSystem& AFileSystem) {
    // A bare file name has no parent, so "." stands for the current folder in the comparison with
    // the output folder.
    const fs::path inputFolder = AInputFile.has_parent_path() ? AInputFile.parent_path() : fs::path(".");
    return BuildTargetPath(AInputFile, AOutputFolder, IsSameFolder(inputFolder, AOutputFolder, AFileSystem), APrefix,
                           APostfix);
}

bool IsOtherExistingFile(const fs::path& AInputFile, const fs::path& ATarget, platform::TFileSystem& AFileSystem) {
    return AFileSystem.FileExists(ATarget) && !AFileSystem.IsSameFile(AInputFile, ATarget);
}

bool IsSameFolder(const fs::path& AFirst, const fs::path& ASecond, platform::TFileSystem& AFileSystem) {
    // IsSameFile settles folders that both exist; otherwise the resolved paths are compared with a
    // trailing separator removed, so "out/" equals "out".
    if (AFileSystem.IsSameFile(AFirst, ASecond))
        return true;
    const auto withoutTrailingSeparator = [](fs::path AFolder) {
        if (!AFolder.has_filename() && AFolder.has_relative_path())
            AFolder = AFolder.parent_path();
        return AFolder;
    };
    return withoutTrailingSeparator(AFileSystem.ResolvedPath(AFirst)) ==
           withoutTrailingSeparator(AFileSystem.ResolvedPath(ASecond));
}

namespace {

// Letters of the Latin, Greek and Cyrillic alphabets in lower case; every other byte as it is.
std::string FoldCase(const std::string& AText) {
    std::string folded;
    folded.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size(); ++i) {
        const auto byte = static_cast<unsigned char>(AText[i]);
        if (byte < 0x80) {
            folded += char(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            continue;
        }
        // Only two-byte UTF-8 sequences are decoded and folded; longer sequences and stray bytes
        // are copied byte by byte unchanged. Example: bytes C3 89 give code 0xC9, in the first
        // range, so 0xE9, written back as C3 A9.
        if ((byte & 0xE0) != 0xC0 || i + 1 >= AText.size()) {
            folded += char(byte);
            continue;
        }
        unsigned code = (byte & 0x1Fu) << 6 | (static_cast<unsigned char>(AText[i + 1]) & 0x3Fu);
        if ((code >= 0xC0 && code <= 0xDE && code != 0xD7) || (code >= 0x391 && code <= 0x3AB && code != 0x3A2) ||
            (code >= 0x410 && code <= 0x42F))
            code += 0x20;
        else if (code >= 0x400 && code <= 0x40F)
            code += 0x50;
        folded += char(0xC0 | code >> 6);
        folded += char(0x80 | (code & 0x3F));
        ++i;
    }
    return folded;
}

} // namespace

std::string PathComparisonKey(const std::filesystem::path& APath, platform::TFileSystem& AFileSystem) {
    return FoldCase(PathToUtf8(AFileSystem.ResolvedPath(APath)));
}

} // namespace kvaderon
