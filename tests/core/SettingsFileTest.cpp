// The settings file: the default file, what survives a save and a load, recovery from bad values.
#include "core/settings/SettingsFile.h"

#include "core/settings/DefaultSettings.h"
#include "core/text/ColorNames.h"

#include "tests/support/HostileNames.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

namespace fs = std::filesystem;

// Writes AText to kvaderon.ini in ADir and opens that file, so each call in one directory replaces
// the text the previous call left there; the loop below relies on this to test one text at a time.
TIniFile IniWith(const test::TTempDir& ADir, const std::string& AText) {
    test::WriteTextFile(ADir / "kvaderon.ini", AText);
    return TIniFile(ADir / "kvaderon.ini", kvaderon::platform::SystemFileSystem());
}

TEST(SettingsFile, DefaultFileHoldsEveryKeyInOrder) {
    test::TTempDir dir;
    TIniFile ini(dir / "kvaderon.ini", kvaderon::platform::SystemFileSystem());
    WriteStoredSettings(ini, DefaultStoredSettings());
    // The expected text fixes the order of sections and keys, the blank line between sections, the
    // quotes around Prefix and Postfix that keep the trailing space of "! ", and the two forms a
    // color takes: a name, or "$" and eight hex digits.
    EXPECT_EQ(ini.Text(), "[Application]\n"
                          "VCLStyle=Windows10 Charcoal\n"
                          "Height=480\n"
                          "Width=640\n"
                          "\n"
                          "[Files]\n"
                          "LastOpenFolder=\n"
                          "LastSaveFolder=\n"
                          "Prefix=\"! \"\n"
                          "Postfix=\"\"\n"
                          "VerifyAfterWrite=0\n"
                          "InvertPreviews=0\n"
                          "\n"
                          "[Colors]\n"
                          "FileName_B=clWhite\n"
                          "FileName_W=clBlack\n"
                          "Names_B=clLightgray\n"
                          "Names_W=$00111111\n"
                          "Values_B=clYellow\n"
                          "Values_W=clNavy\n"
                          "Separators_B=clWhite\n"
                          "Separators_W=clBlack\n"
                          "OK_B=clLimegreen\n"
                          "OK_W=clGreen\n"
                          "Warning_B=clGoldenrod\n"
                          "Warning_W=$000074B9\n"
                          "Error_B=$008080FF\n"
                          "Error_W=clRed\n");
    // Reading back what was just written gives the defaults again, so the defaults lose nothing in
    // the round trip.
    EXPECT_EQ(ReadStoredSettings(ini), DefaultStoredSettings());
}

TEST(SettingsFile, EmptyOrBinaryFileReadsAsDefaults) {
    test::TTempDir dir;
    // A file that does not exist reads as the defaults, with no error to catch.
    EXPECT_EQ(ReadStoredSettings(TIniFile(dir / "missing.ini", kvaderon::platform::SystemFileSystem())),
              DefaultStoredSettings());
    // The garbage text is built with an explicit length because it starts with a NUL byte, where
    // the const char* constructor would stop; it also holds bytes that are no text, an unclosed
    // section header and a line with an empty key.
    for (const std::string& text : {std::string(), std::string("\0\x01\xFE[Colors\n=\n", 12)})
        EXPECT_EQ(ReadStoredSettings(IniWith(dir, text)), DefaultStoredSettings());
}

TEST(SettingsFile, ChangedSettingsSurviveSaveAndLoad) {
    test::TTempDir dir;
    TStoredSettings settings = DefaultStoredSettings();
    settings.App.Prefix = "! ";
    // Leading spaces and Cyrillic text in Postfix must survive the quoting.
    settings.App.Postfix = "  _инв";
    settings.App.LastStyle = "Windows10";
    settings.App.InvertPreviews = true;
    settings.Width = 1024;
    settings.Height = 700;
    settings.LastOpenFolder = "/home/фото/Плёнка 1975/";
    settings.LastSaveFolder = "/home/фото/позитивы/";
    settings.App.OutputColorsBW.B.OK = 0x00123456;
    // A value with the high byte set; the file holds it as the name clWindowText rather than as
    // hex, as checked below.
    settings.App.OutputColorsBW.W.Error = 0xFF000008;
    settings.App.VerifyAfterWrite = true;
    {
        // The writing TIniFile lives in its own block and UpdateFile puts its text on disk, so the
        // TIniFile opened afterwards reads the settings from the file and not from memory.
        TIniFile ini(dir / "kvaderon.ini", kvaderon::platform::SystemFileSystem());
        WriteStoredSettings(ini, settings);
        ini.UpdateFile();
    }
    const TIniFile ini(dir / "kvaderon.ini", kvaderon::platform::SystemFileSystem());
    EXPECT_EQ(ReadStoredSettings(ini), settings);
    // A color with no name is written as "$" and eight hex digits, 0x00123456 as $00123456;
    // booleans are written as 0 or 1.
    EXPECT_EQ(ini.ReadValue("Colors", "OK_B"), "$00123456");
    EXPECT_EQ(ini.ReadValue("Colors", "Error_W"), "clWindowText");
    EXPECT_EQ(ini.ReadValue("Files", "VerifyAfterWrite"), "1");
}

TEST(SettingsFile, HandWrittenValuesAreReadOrFallBackToTheKeysDefault) {
    test::TTempDir dir;
    // Section and key names in other letter cases, spaces around "=", a number in "$" hex and five
    // spellings of one color are all accepted; values that cannot be read, an empty value and
    // absent keys leave that key's default.
    const TStoredSettings read = ReadStoredSettings(IniWith(dir, "[application]\n"
                                                                 "vclstyle = Nonexistent Theme\n"
                                                                 "Height=tall\n"
                                                                 "Width=$400\n"
                                                                 "[FILES]\n"
                                                                 "Postfix=_inv\n"
                                                                 "[Colors]\n"
                                                                 "FileName_B=clLIMEGREEN\n"
                                                                 "FileName_W=#32CD32\n"
                                                                 "Names_B=$0032CD32\n"
                                                                 "Names_W=3329330\n"
                                                                 "Values_B=#3C3\n"
                                                                 "Values_W=strawberry\n"
                                                                 "OK_B=\n"));
    EXPECT_EQ(read.App.LastStyle, "Nonexistent Theme") << "the window decides about themes";
    // "tall" is no number, so Height keeps its default 480; "$400" is read as hex, 0x400 = 1024.
    EXPECT_EQ(read.Height, 480);
    EXPECT_EQ(read.Width, 1024);
    EXPECT_EQ(read.App.Prefix, "! ");
    EXPECT_EQ(read.App.Postfix, "_inv");
    const TOutputColorsBW defaults = DefaultOutputColors();
    const TOutputColorsBW& colors = read.App.OutputColorsBW;
    // clLIMEGREEN, #32CD32, $0032CD32 and the decimal 3329330 (= 0x32CD32) must all give RGB 50,
    // 205, 50.
    for (TColor color : {colors.B.FileName, colors.W.FileName, colors.B.Names, colors.W.Names})
        EXPECT_EQ(color, RGBColor(50, 205, 50));
    // The three-digit #3C3 doubles each digit to #33CC33, RGB 51, 204, 51; "strawberry" is no
    // color and keeps the default.
    EXPECT_EQ(colors.B.Values, RGBColor(51, 204, 51));
    EXPECT_EQ(colors.W.Values, defaults.W.Values);
    EXPECT_EQ(colors.B.OK, defaults.B.OK);
    EXPECT_EQ(colors.B.Error, defaults.B.Error);
}

TEST(SettingsFile, APrefixOrPostfixThatIsNoNamePartCountsAsAbsent) {
    test::TTempDir dir;
    // Each entry of test::HostileNameParts, written quoted as both Prefix and Postfix, is refused
    // and replaced by the defaults "! " and "".
    for (const std::string& part : test::HostileNameParts) {
        SCOPED_TRACE(part);
        const TStoredSettings read =
            ReadStoredSettings(IniWith(dir, "[Files]\nPrefix=\"" + part + "\"\nPostfix=\"" + part + "\"\n"));
        EXPECT_EQ(read.App.Prefix, "! ");
        EXPECT_EQ(read.App.Postfix, "");
    }
}

TEST(SettingsFile, CommentsAndUnknownKeysSurviveASave) {
    test::TTempDir dir;
    // CRLF line endings, a comment line, a key the settings do not know and an unquoted Prefix.
    TIniFile ini = IniWith(dir, "; written by hand\r\n[Files]\r\nMyKey=1\r\nPrefix=x\r\n");
    WriteStoredSettings(ini, DefaultStoredSettings());
    const std::string text = ini.Text();
    // The save keeps the comment, the unknown key and the CRLF endings in place, and rewrites
    // Prefix where it stood with the quoted default; the missing Application section is added with
    // CRLF endings too.
    EXPECT_TRUE(text.starts_with("; written by hand\r\n[Files]\r\nMyKey=1\r\nPrefix=\"! \"\r\n")) << text;
    EXPECT_NE(text.find("\r\n[Application]\r\nVCLStyle=Windows10 Charcoal\r\n"), std::string::npos) << text;
}

} // namespace
} // namespace kvaderon
