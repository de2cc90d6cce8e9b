// The INI file: reading rules, writing in place with every other byte kept, saving.
#include "core/settings/IniFile.h"
#include "core/platform/SystemError.h"

#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

namespace fs = std::filesystem;

// Writes AText as settings.ini in ADir and builds a TIniFile on that file, so each case reads only
// its own text. Every call reuses the same file name and overwrites what an earlier case wrote.
TIniFile IniWith(const test::TTempDir& ADir, const std::string& AText) {
    test::WriteTextFile(ADir / "settings.ini", AText);
    return TIniFile(ADir / "settings.ini", kvaderon::platform::SystemFileSystem());
}

TEST(IniFile, ReadingRules) {
    struct TCase {
        const char* Name;
        std::string Text;
        const char* Section;
        const char* Key;
        std::optional<std::string> Value;
    };
    // 2100 bytes is more than the 2047 characters a read keeps, so the expected value is the first
    // 2047 of them.
    const std::string longValue(2100, 'x');
    // Each "ж" takes two UTF-8 bytes, so this value is 4200 bytes long. The expected value is cut
    // at 2047 * 2 = 4094 bytes. The limit therefore counts characters, not bytes, and no character
    // is split.
    const std::string longCyrillic = [] {
        std::string text;
        for (int i = 0; i < 2100; ++i)
            text += "ж";
        return text;
    }();
    // The cases set out the reading rules. A value loses its quotes only when they form a matching
    // pair. Blanks around keys, values and section names are dropped. Names match in any letter
    // case. The first of two equal keys wins. A key counts only under its own section, and a line
    // starting with ";" is not a key. A missing value reads as std::nullopt.
    const TCase cases[] = {
        {"plain", "[Files]\nPostfix=_inv\n", "Files", "Postfix", "_inv"},
        {"double quotes", "[Files]\nPrefix=\"! \"\n", "Files", "Prefix", "! "},
        {"single quotes", "[Files]\nPrefix='  x '\n", "Files", "Prefix", "  x "},
        {"unpaired quotes stay", "[Files]\nPrefix=\"x'\n", "Files", "Prefix", "\"x'"},
        {"one quote stays", "[Files]\nPrefix=\"\n", "Files", "Prefix", "\""},
        {"blanks dropped", "[Files]\n  Postfix \t=  a b \t\n", "Files", "Postfix", "a b"},
        {"letter case", "[fILES]\nPOSTFIX=v\n", "Files", "Postfix", "v"},
        {"empty value", "[Files]\nPostfix=\n", "Files", "Postfix", ""},
        {"equals in value", "[Files]\nPostfix=a=b\n", "Files", "Postfix", "a=b"},
        {"CRLF", "[Files]\r\nPostfix=v\r\nPrefix=p\r\n", "Files", "Postfix", "v"},
        {"last line without ending", "[Files]\nPostfix=v", "Files", "Postfix", "v"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Files]\nPostfix=v\n", "Files", "Postfix", "v"},
        {"section header with blanks", "  [ Files ]  \nPostfix=v\n", "Files", "Postfix", "v"},
        {"first of two keys", "[Files]\nPostfix=1\nPostfix=2\n", "Files", "Postfix", "1"},
        {"missing key", "[Files]\nPrefix=p\n", "Files", "Postfix", std::nullopt},
        {"key of another section", "[Colors]\nPostfix=v\n[Files]\n", "Files", "Postfix", std::nullopt},
        {"key before any section", "Postfix=v\n[Files]\n", "Files", "Postfix", std::nullopt},
        {"comment is no key", "[Files]\n;Postfix=v\n", "Files", "Postfix", std::nullopt},
        {"missing section", "[Colors]\nOK_B=clRed\n", "Files", "Postfix", std::nullopt},
        {"binary", std::string("\0\xFF[\x01=\n\0", 7), "Files", "Postfix", std::nullopt},
        {"2047 characters", "[Files]\nPostfix=" + longValue + "\n", "Files", "Postfix", longValue.substr(0, 2047)},
        {"2047 Cyrillic characters", "[Files]\nPostfix=" + longCyrillic + "\n", "Files", "Postfix",
         longCyrillic.substr(0, 2047 * 2)},
    };
    test::TTempDir dir;
    // ReadValue returns std::optional, so a missing key and an empty value are told apart.
    for (const TCase& test : cases)
        EXPECT_EQ(IniWith(dir, test.Text).ReadValue(test.Section, test.Key), test.Value) << test.Name;
}

TEST(IniFile, IntegersAreDecimalOrHexadecimal) {
    // "$" and "0x"/"0X" mark hexadecimal, so "$320" is 3*256 + 2*16 = 800. The default 480 is
    // returned for any of these: a leading "+", a sign after "$", a bare prefix, trailing text, or
    // a number too large for int. Quotes are removed before parsing, so "\"600\"" gives 600.
    const std::pair<const char*, int> cases[] = {
        {"800", 800},  {"-5", -5}, {"$320", 800}, {"0x320", 800}, {"0X1f", 31}, {"abc", 480},         {"", 480},
        {"12px", 480}, {"$", 480}, {"0x", 480},   {"+5", 480},    {"$-5", 480}, {"99999999999", 480}, {"\"600\"", 600},
    };
    test::TTempDir dir;
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(IniWith(dir, std::string("[A]\nHeight=") + value + "\n").ReadInteger("A", "Height", 480), expected)
            << value;
    // An empty file has no section at all, so the default comes back.
    EXPECT_EQ(IniWith(dir, "").ReadInteger("A", "Height", 480), 480);
}

TEST(IniFile, WritingKeepsEveryOtherLineByteForByte) {
    struct TWrite {
        const char* Section;
        const char* Key;
        const char* Value;
    };
    struct TCase {
        const char* Name;
        std::string Before;
        std::vector<TWrite> Writes;
        std::string After;
    };
    // The cases set out the writing rules. An existing key is matched in any letter case and keeps
    // its own spelling and its " = " spacing. A new key goes right after its section's last key,
    // ahead of any comments or blank lines that follow. A new section is added at the end after a
    // blank line, using the line ending already in the file. A missing final line ending is added
    // first. Text after a line break in a value is dropped.
    const TCase cases[] = {
        {"in place",
         "; my comment\r\n[Application]\r\nUnknown = 1\r\nvclstyle = Old\r\n\r\n[Other]\r\nx=y\r\n",
         {{"Application", "VCLStyle", "New"}},
         "; my comment\r\n[Application]\r\nUnknown = 1\r\nvclstyle = New\r\n\r\n[Other]\r\nx=y\r\n"},
        {"empty value", "[Files]\nPrefix=\"! \"\n", {{"Files", "Prefix", ""}}, "[Files]\nPrefix=\n"},
        {"missing key after the section's last key",
         "[Files]\nPrefix=p\n; about colours\n\n[Colors]\n",
         {{"Files", "Postfix", "\"\""}},
         "[Files]\nPrefix=p\nPostfix=\"\"\n; about colours\n\n[Colors]\n"},
        {"missing key in an empty section",
         "[Files]\n[Colors]\n",
         {{"Files", "Prefix", "p"}},
         "[Files]\nPrefix=p\n[Colors]\n"},
        {"missing section at the end",
         "[Files]\r\nPrefix=p",
         {{"Colors", "OK_B", "clRed"}},
         "[Files]\r\nPrefix=p\r\n\r\n[Colors]\r\nOK_B=clRed\r\n"},
        {"empty file", "", {{"A", "K", "1"}, {"A", "L", "2"}, {"B", "M", "3"}}, "[A]\nK=1\nL=2\n\n[B]\nM=3\n"},
        {"binary bytes kept", std::string("\0\xFF\n", 3), {{"A", "K", "1"}}, std::string("\0\xFF\n\n[A]\nK=1\n", 12)},
        {"line break cut from a value", "[A]\nK=1\n", {{"A", "K", "x\ny"}}, "[A]\nK=x\n"},
        {"last line ended by a carriage return alone", "[A]\r", {{"A", "K", "1"}}, "[A]\r\nK=1\n"},
    };
    test::TTempDir dir;
    for (const TCase& test : cases) {
        TIniFile ini = IniWith(dir, test.Before);
        for (const TWrite& write : test.Writes)
            ini.WriteString(write.Section, write.Key, write.Value);
        // Text() is checked before and after saving, so the saved bytes must be the in-memory text
        // exactly.
        EXPECT_EQ(ini.Text(), test.After) << test.Name;
        ini.UpdateFile();
        EXPECT_EQ(test::ReadTextFile(dir / "settings.ini"), test.After) << test.Name;
    }
}

TEST(IniFile, FirstWriteCreatesFileAndFolderAndTextSurvives) {
    test::TTempDir dir;
    // Neither the folder nor the file exists yet, so the save must create both, with a Cyrillic
    // folder name.
    const fs::path path = dir.Path() / u8"Настройки" / u8"kvaderon.ini";
    TIniFile ini(path, kvaderon::platform::SystemFileSystem());
    // A missing file reads as empty instead of failing at construction.
    EXPECT_EQ(ini.ReadValue("Files", "LastOpenFolder"), std::nullopt);
    const std::string folder = "/home/фото/негативы 日本/";
    ini.WriteString("Files", "LastOpenFolder", folder);
    ini.UpdateFile();
    // A fresh TIniFile reads the saved file, which proves the UTF-8 path text survives the round
    // trip.
    EXPECT_EQ(TIniFile(path, kvaderon::platform::SystemFileSystem()).ReadValue("Files", "LastOpenFolder"), folder);
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"Настройки"});
    EXPECT_EQ(fs::directory_iterator(path.parent_path())->path().filename(), "kvaderon.ini")
        << "no temporary file remains";
}

TEST(IniFile, FailedSaveLeavesNoTemporaryFileAndRaisesTheReason) {
    test::TTempDir dir;
    TIniFile ini(dir / "settings.ini", kvaderon::platform::SystemFileSystem());
    ini.WriteString("A", "K", "1");
    // A directory now sits at the target path, so the save has to fail.
    fs::create_directory(dir / "settings.ini");
    EXPECT_THROW(ini.UpdateFile(), platform::ESystemError);
    // After the failure the directory is the only entry left, with nothing written beside it.
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"settings.ini"});

    test::WriteTextFile(dir / "file", "x");
    // One component of the parent path is a regular file, so no folder can be made there.
    TIniFile underFile(dir / "file" / "settings.ini", kvaderon::platform::SystemFileSystem());
    try {
        // This object was never written to, yet UpdateFile is still expected to try the save and
        // throw.
        underFile.UpdateFile();
        FAIL() << "a folder that is a file cannot hold the settings";
    } catch (const platform::ESystemError& error) {
        // The reason is the exact Russian system message for this case.
        EXPECT_STREQ(error.what(), "Часть пути не является папкой");
    }
    // The file standing in the path keeps its content after the failed save.
    EXPECT_EQ(test::ReadTextFile(dir / "file"), "x");
}

TEST(IniFile, UnreadableFileRaisesTheReason) {
    test::TTempDir dir;
    fs::create_directory(dir / "settings.ini");
    // Construction reads the file, so a directory at the path throws right away.
    EXPECT_THROW(TIniFile(dir / "settings.ini", kvaderon::platform::SystemFileSystem()), platform::ESystemError);
    // (1 << 20) + 1 is 1048577 bytes, one byte over 1 MiB. The constructor refuses this size.
    test::WriteTextFile(dir / "large.ini", std::string((1 << 20) + 1, ' '));
    EXPECT_THROW(TIniFile(dir / "large.ini", kvaderon::platform::SystemFileSystem()), platform::ESystemError);
}

} // namespace
} // namespace kvaderon
