// The Russian plural forms and the checked formatter of message texts.
#include "core/text/PluralForms.h"
#include "core/text/TextFormat.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

// The cases follow the last two digits: 11 to 14 take the "many" form; otherwise a last digit of 1
// takes "one", 2 to 4 takes "few", and the rest take "many". So 101 gives "one", 111 gives "many"
// and 122 gives "few".
TEST(GetPluralForm, PicksTheRussianFormByCount) {
    const std::string one = "файл", few = "файла", many = "файлов";
    const std::vector<std::pair<std::int64_t, const std::string*>> cases = {
        {0, &many},  {1, &one},   {2, &few},    {4, &few},    {5, &many},  {11, &many},
        {12, &many}, {14, &many}, {20, &many},  {21, &one},   {22, &few},  {24, &few},
        {25, &many}, {101, &one}, {111, &many}, {114, &many}, {122, &few}, {1000, &many}};
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(GetPluralForm(count, one, few, many), *expected) << count;
}

// Each conversion must match its argument: %d takes integers, including a uint64 past 32 bits; %s
// takes text; %% is a literal percent. A wrong type, too few or too many arguments, or an unknown
// conversion throws invalid_argument.
TEST(FormatText, FillsConversionsAndRefusesMismatches) {
    EXPECT_EQ(FormatText("Тег %d: %s %%", {258, "x"}), "Тег 258: x %");
    EXPECT_EQ(FormatText("%d", {std::uint64_t(4294967296ull)}), "4294967296");
    EXPECT_EQ(FormatText("%d", {-5}), "-5");
    EXPECT_THROW(FormatText("%d", {"text"}), std::invalid_argument);
    EXPECT_THROW(FormatText("%s", {5}), std::invalid_argument);
    EXPECT_THROW(FormatText("%d %d", {5}), std::invalid_argument);
    EXPECT_THROW(FormatText("%d", {5, 6}), std::invalid_argument);
    EXPECT_THROW(FormatText("%x", {5}), std::invalid_argument);
}

} // namespace
} // namespace kvaderon
