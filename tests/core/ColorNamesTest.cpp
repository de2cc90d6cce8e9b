// Colour names and the colour text of the settings file.
#include "core/text/ColorNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kvaderon {
namespace {

// The table holds exactly 185 entries, and this test pins their order. Indices 0 to 51 are the
// names checked individually below. Every name from index 52 on is a web name, apart from three
// names placed elsewhere.
TEST(ColorNames, TableHasItsNamesInOrder) {
    const auto names = ColorNames();
    ASSERT_EQ(names.size(), 185u);
    EXPECT_STREQ(names[0].Name, "clBlack");
    EXPECT_STREQ(names[15].Name, "clWhite");
    EXPECT_STREQ(names[19].Name, "clMedGray");
    EXPECT_STREQ(names[20].Name, "clActiveBorder");
    EXPECT_STREQ(names[51].Name, "clWindowText");
    EXPECT_STREQ(names[52].Name, "clAliceblue");
    EXPECT_STREQ(names[184].Name, "clYellowgreen");
    std::set<std::string> distinct;
    std::vector<std::string> webNames;
    std::size_t afterLightyellow = 0;
    // One pass over the table gathers three things: the set of distinct names, the web names in
    // table order, and the index just after clLightyellow.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i].Name;
        distinct.insert(name);
        // i + 1 is stored rather than i, so that zero can mean "clLightyellow not found" for the
        // ASSERT_GT below.
        if (name == "clLightyellow")
            afterLightyellow = i + 1;
        // The three names that break alphabetical order are left out, so the sort check covers
        // only the web names.
        if (i >= 52 && name != "clLtGray" && name != "clDkGray" && name != "clLegacySkyBlue")
            webNames.push_back(name);
    }
    // std::is_sorted compares std::string values byte by byte, so the web names must be sorted
    // case-sensitively.
    EXPECT_TRUE(std::is_sorted(webNames.begin(), webNames.end()));
    EXPECT_EQ(distinct.size(), 185u);
    ASSERT_GT(afterLightyellow, 0u);
    // The three out-of-order names sit together, immediately after clLightyellow, in this fixed
    // order.
    EXPECT_STREQ(names[afterLightyellow].Name, "clLtGray");
    EXPECT_STREQ(names[afterLightyellow + 1].Name, "clDkGray");
    EXPECT_STREQ(names[afterLightyellow + 2].Name, "clLegacySkyBlue");
}

// When several names share a colour, the first one in the table is written. For example, RGB(0,
// 255, 255) is written as clAqua, even though StringToColor also reads clcyan as that colour. A
// colour with no name is written as $ followed by eight hex digits in the order high byte, blue,
// green, red. So RGB(185, 116, 0) becomes $000074B9: 0xB9 = 185 is red and 0x74 = 116 is green.
TEST(ColorNames, ColourTextWritesTheFirstNameElseEightHexDigits) {
    const std::pair<TColor, const char*> cases[] = {
        {RGBColor(255, 255, 255), "clWhite"},
        {RGBColor(211, 211, 211), "clLightgray"},
        {RGBColor(17, 17, 17), "$00111111"},
        {RGBColor(185, 116, 0), "$000074B9"},
        {RGBColor(255, 128, 128), "$008080FF"},
        {RGBColor(50, 205, 50), "clLimegreen"},
        {RGBColor(0, 255, 255), "clAqua"},
        {RGBColor(255, 0, 255), "clFuchsia"},
        {RGBColor(128, 128, 128), "clGray"},
        {RGBColor(192, 192, 192), "clSilver"},
        {0xF0CAA6, "clSkyBlue"},
        {RGBColor(169, 169, 169), "clDarkgray"},
        {0xFF00000F, "clBtnFace"},
        {0xFF0000FF, "$FF0000FF"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
    };
    for (const auto& [color, text] : cases)
        EXPECT_EQ(ColorToString(color), text) << text;
}

// Names are read case-insensitively. # is read as web order RRGGBB, or RGB with each digit
// doubled: #3C3 gives 0x33, 0xCC, 0x33, that is 51, 204, 51. $ and 0x are read as TColor hex.
// Plain decimal is read as a signed 32-bit value: 3329330 = 0x32CD32, and -16777201 = 0xFF00000F -
// 2^32.
TEST(ColorNames, ColourTextReadsNamesNumbersAndWebNotation) {
    const std::pair<const char*, TColor> cases[] = {
        {"clLIMEGREEN", RGBColor(50, 205, 50)},
        {"#32CD32", RGBColor(50, 205, 50)},
        {"#32cd32", RGBColor(50, 205, 50)},
        {"$0032CD32", RGBColor(50, 205, 50)},
        {"0x32CD32", RGBColor(50, 205, 50)},
        {"3329330", RGBColor(50, 205, 50)},
        {"#3C3", RGBColor(51, 204, 51)},
        {"$111111", RGBColor(17, 17, 17)},
        {"clcyan", RGBColor(0, 255, 255)},
        {"clLegacySkyBlue", 0xF0CAA6},
        {"clBtnFace", 0xFF00000F},
        {"-16777201", 0xFF00000F},
        {"$FFFFFFFF", 0xFFFFFFFF},
    };
    for (const auto& [text, color] : cases)
        EXPECT_EQ(StringToColor(text), color) << text;
}

// The rejected inputs include: a name without the cl prefix, five or eight web digits, $100000000
// (one more than 32 bits hold), -2147483649 (one below the 32-bit signed minimum), and a prefix
// with no digits.
TEST(ColorNames, AnythingElseIsAnError) {
    for (const char* text : {"", "Lime", "clLime green", "#32CD3", "#32CD32FF", "#GGG", "$", "$100000000",
                             "-2147483649", "rgb(1,2,3)", "0x"})
        EXPECT_THROW(StringToColor(text), std::invalid_argument) << text;
    try {
        StringToColor("клубничный");
    } catch (const std::invalid_argument& error) {
        // The message quotes the input text unchanged, Cyrillic included.
        EXPECT_STREQ(error.what(), "Неверное значение цвета: \"клубничный\"");
    }
}

// Writing a colour and reading it back must give the same value. This covers colours with no name
// and every table entry. For entries whose colour is shared, the first name is written, and it
// still reads back to the same value.
TEST(ColorNames, EveryUnnamedValueRoundTrips) {
    for (TColor color : {TColor(0x00123456), TColor(0x00FEFEFE), TColor(0xFF000063)})
        EXPECT_EQ(StringToColor(ColorToString(color)), color);
    for (const TColorName& name : ColorNames())
        EXPECT_EQ(StringToColor(ColorToString(name.Color)), name.Color) << name.Name;
}

} // namespace
} // namespace kvaderon
