/*
 * Checks the rules used when choosing where a converted file goes and whether something is already
 * there. BuildTargetPath and PathComparisonKey are driven by tables of cases, IsNamePart by lists
 * of refused and accepted parts. IsSameFolder and IsOtherExistingFile are driven by real folders,
 * files, a link and a pipe made in a temporary folder through the system file system. The link
 * check and the pipe check run only where the host lets them be made.
 */
#include "core/run/TargetPath.h"

#include "core/text/PathText.h"
#include "tests/support/HostileNames.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kvaderon {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;
using test::WriteFile;

// With SameFolder the name becomes Prefix, stem, Postfix and a lower-case .tif, whatever the old
// extension was and even when there was none; otherwise the input name is kept unchanged. In
// "/in/.hidden" the whole ".hidden" is taken as the extension, so the stem is empty and "x" plus "
// " gives "x .tif".
TEST(TargetPath, NamesFollowThePrefixRuleOnlyInTheSourceFolder) {
    const struct {
        const char* Input;
        bool SameFolder;
        const char* Prefix;
        const char* Postfix;
        const char* Target;
    } cases[] = {
        {"/in/scan01.tif", true, "! ", "", "/out/! scan01.tif"},
        {"/in/scan01.TIFF", true, "! ", "_pos", "/out/! scan01_pos.tif"},
        {"/in/scan01", true, "! ", "_pos", "/out/! scan01_pos.tif"},
        {"/in/a.b.tiff", true, "! ", "", "/out/! a.b.tif"},
        {"/in/scan01.tif", true, "", "", "/out/scan01.tif"},
        {"/in/.hidden", true, "x", " ", "/out/x .tif"},
        {"/in/сканы 01.tif", true, " ", " негатив", "/out/ сканы 01 негатив.tif"},
        {"/in/scan01.TIF", false, "! ", "_pos", "/out/scan01.TIF"},
        {"/in/a.b.tiff", false, "! ", "", "/out/a.b.tiff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildTargetPath(Utf8ToPath(c.Input), "/out", c.SameFolder, c.Prefix, c.Postfix), Utf8ToPath(c.Target))
            << c.Input;
    // A trailing separator on the output folder gives the same path as none.
    EXPECT_EQ(BuildTargetPath("/in/x.tif", "/out/", false, "", ""), fs::path("/out/x.tif"));
}

TEST(TargetPath, PrefixesAndPostfixesStayPartsOfTheName) {
    for (const std::string& part : test::HostileNameParts)
        EXPECT_FALSE(IsNamePart(part)) << part;
    // Dots inside, before or after a part are accepted, even in a part of only dots such as "...",
    // and so is the empty part.
    for (const std::string part : {"", "! ", "_pos", ".x", "...", "..a", "a..", " .. "})
        EXPECT_TRUE(IsNamePart(part)) << part;
}

TEST(TargetPath, OneFolderSpelledInOtherWaysIsTheSameFolder) {
    test::TTempDir temp;
    const fs::path folder = temp / "scans";
    fs::create_directories(folder / "sub");
    fs::create_directories(temp / "other");
    // Windows lets only administrators and its developer mode make links (Wine none at all).
    std::error_code linkRefused;
    // The error_code overload reports a refused link instead of throwing, and the link check below
    // runs only when the link was made.
    fs::create_directory_symlink(folder, temp / "link", linkRefused);

    EXPECT_TRUE(IsSameFolder(folder, folder.string() + "/", kvaderon::platform::SystemFileSystem()));
    EXPECT_TRUE(IsSameFolder(folder, folder / "sub" / "..", kvaderon::platform::SystemFileSystem()));
    if (!linkRefused) {
        EXPECT_TRUE(IsSameFolder(folder, temp / "link", kvaderon::platform::SystemFileSystem()));
    }
    EXPECT_TRUE(
        IsSameFolder(temp / "missing", (temp / "missing").string() + "/", kvaderon::platform::SystemFileSystem()));
    // Folders that do not exist are still matched across spellings that differ by ".." or a
    // trailing separator.
    EXPECT_TRUE(IsSameFolder(temp / "missing", folder / ".." / "missing", kvaderon::platform::SystemFileSystem()));
    EXPECT_FALSE(IsSameFolder(folder, temp / "other", kvaderon::platform::SystemFileSystem()));
    // A subfolder is not its parent, so a path that merely starts with the folder does not match.
    EXPECT_FALSE(IsSameFolder(folder, folder / "sub", kvaderon::platform::SystemFileSystem()));
    EXPECT_FALSE(IsSameFolder(temp / "missing", temp / "missing2", kvaderon::platform::SystemFileSystem()));
}

// Whatever a rename onto the target would replace counts as an existing target, so the user is
// asked before it goes; a folder does not count.
TEST(TargetPath, AnythingButAFolderAtTheTargetIsAnExistingTarget) {
    TTempDir dir;
    const fs::path input = dir / "in.tif";
    WriteFile(input, {'n'});
    WriteFile(dir / "file.tif", {'o'});
    fs::create_directory(dir / "folder.tif");
    EXPECT_TRUE(IsOtherExistingFile(input, dir / "file.tif", kvaderon::platform::SystemFileSystem()));
    EXPECT_FALSE(IsOtherExistingFile(input, dir / "folder.tif", kvaderon::platform::SystemFileSystem()));
    EXPECT_FALSE(IsOtherExistingFile(input, dir / "none.tif", kvaderon::platform::SystemFileSystem()));
    EXPECT_FALSE(IsOtherExistingFile(input, input, kvaderon::platform::SystemFileSystem()))
        << "the input itself is never offered for overwriting";

    const std::string pipe = PathToUtf8(dir / "pipe.tif");
    // The name is quoted for the shell and its errors are silenced; if mkfifo fails or is absent,
    // the rest of the test is skipped.
    if (std::system(("mkfifo '" + pipe + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no mkfifo here";
    // A named pipe is neither a folder nor a regular file, yet it counts as an existing target.
    EXPECT_TRUE(IsOtherExistingFile(input, dir / "pipe.tif", kvaderon::platform::SystemFileSystem()));
}

// Latin, Cyrillic and Greek capitals fold to their small letters, and "a/.." drops out before keys
// are compared. × and ÷ sit 0x20 apart in Latin-1, like a case pair, but they are not letters, so
// their keys must stay different.
TEST(TargetPath, ComparisonKeysIgnoreLetterCaseOnly) {
    const struct {
        const char* First;
        const char* Second;
        bool Same;
    } cases[] = {
        {"/out/Scan.TIF", "/out/scan.tif", true},     {"/out/СКАН Ёлки.tif", "/out/скан ёлки.tif", true},
        {"/out/ÀÉÎ ΣΩ.tif", "/out/àéî σω.tif", true}, {"/out/a/../x.tif", "/out/X.tif", true},
        {"/out/scan1.tif", "/out/scan2.tif", false},  {"/out/скан.tif", "/out/скат.tif", false},
        {"/out/×.tif", "/out/÷.tif", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First);
        EXPECT_EQ(PathComparisonKey(Utf8ToPath(c.First), kvaderon::platform::SystemFileSystem()) ==
                      PathComparisonKey(Utf8ToPath(c.Second), kvaderon::platform::SystemFileSystem()),
                  c.Same);
    }
}

} // namespace
} // namespace kvaderon
