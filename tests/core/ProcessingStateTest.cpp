/*
 * Tests TProcessingState and its FormatDuration helper. They cover the duration text tiers, a
 * stopwatch driven by an injected clock, the per-run counters, the conflict mode set from integer
 * action codes, and cancelling and resuming. The stopwatch fixture owns the clock value, and each
 * test moves time forward by hand.
 */
#include "core/run/ProcessingState.h"

#include <gtest/gtest.h>

namespace kvaderon {
namespace {

TEST(FormatDuration, RowsAndTheirBoundaries) {
    // Below 100 ms the text is "<0,1 с"; below 10 s it has one decimal (9960 rounds to "10,0 с");
    // below 60 s it shows whole seconds (59600 gives "60 с"); then mm:ss, then hh:mm:ss. 90000000
    // ms is 25 hours and shows 01:00:00, so hours wrap at 24.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "<0,1 с"},      {99, "<0,1 с"},        {100, "0,1 с"},        {1500, "1,5 с"},        {9960, "10,0 с"},
        {10000, "10 с"},    {59400, "59 с"},       {59600, "60 с"},       {60000, "01:00"},       {61900, "01:01"},
        {3599000, "59:59"}, {3600000, "01:00:00"}, {3723000, "01:02:03"}, {90000000, "01:00:00"},
    };
    for (const auto& [milliseconds, text] : cases)
        EXPECT_EQ(FormatDuration(milliseconds), text) << milliseconds;
}

TEST(FormatDuration, SeparatorsAreParameters) {
    // The first argument is the decimal separator and the second the clock separator; the "<0,1 с"
    // text keeps its comma either way.
    EXPECT_EQ(FormatDuration(1500, '.', '.'), "1.5 с");
    EXPECT_EQ(FormatDuration(3723000, ',', '.'), "01.02.03");
    EXPECT_EQ(FormatDuration(50, '.'), "<0,1 с");
}

class TStopwatchTest : public ::testing::Test {
protected:
    std::uint64_t FNow = 1000000;
    // The clock lambda reads FNow, so adding to FNow moves time forward.
    TProcessingState FState{[this] { return FNow; }};
};

TEST_F(TStopwatchTest, CountsOnlyRunningTimeAndIgnoresRepeatedPausesAndResumes) {
    FState.StartTimer();
    FNow += 300;
    // The repeated pause is ignored, and the 1000 that passes while paused is not counted, which
    // leaves 300.
    FState.PauseTimer();
    FState.PauseTimer();
    FNow += 1000;
    EXPECT_EQ(FState.GetPureTime(), 300u);
    FState.ResumeTimer();
    FNow += 100;
    // The repeated resume is ignored: 300 + 100 + 100 = 500.
    FState.ResumeTimer();
    FNow += 100;
    EXPECT_EQ(FState.GetPureTime(), 500u);
    FState.StopTimer();
    // Once stopped, the measured time no longer grows.
    FNow += 5000;
    EXPECT_EQ(FState.GetPureTime(), 500u);
    EXPECT_EQ(FState.PureTimeStr(), "0,5 с");
    // Reset keeps the measured time; only the next StartTimer clears it to zero.
    FState.Reset();
    EXPECT_EQ(FState.GetPureTime(), 500u);
    FState.StartTimer();
    EXPECT_EQ(FState.GetPureTime(), 0u);
}

TEST(ProcessingState, CountersConflictModeAndCancel) {
    TProcessingState state;
    EXPECT_EQ(state.TotalCount(), 0);
    EXPECT_FALSE(state.WasCancelled());
    EXPECT_EQ(state.ConflictMode(), TFileConflictMode::fcmNone);

    // StartNew sets the file total, and TotalCount adds processed, skipped and error records: 2 +
    // 1 + 1 = 4.
    state.StartNew(7);
    state.RecordProcessed();
    state.RecordProcessed();
    state.RecordSkipped();
    state.RecordError();
    EXPECT_EQ(state.TotalFiles(), 7);
    EXPECT_EQ(state.ProcessedCount(), 2);
    EXPECT_EQ(state.TotalCount(), 4);

    // Codes 100, 101, 104 and 2 leave the mode at none; only 102 (overwrite all) and 103 (skip
    // all) change it.
    for (int code : {100, 101, 104, 2})
        state.SetConflictModeFromAction(code);
    EXPECT_EQ(state.ConflictMode(), TFileConflictMode::fcmNone);
    state.SetConflictModeFromAction(102);
    EXPECT_EQ(state.ConflictMode(), TFileConflictMode::fcmOverwriteAll);
    EXPECT_TRUE(state.ShouldOverwriteFile(true));
    EXPECT_FALSE(state.ShouldSkipFile(true));
    state.SetConflictModeFromAction(103);
    EXPECT_EQ(state.ConflictMode(), TFileConflictMode::fcmSkipAll);
    EXPECT_FALSE(state.ShouldOverwriteFile(true));
    EXPECT_TRUE(state.ShouldSkipFile(true));
    // Skip-all applies only when the argument is true; with false, the file is overwritten and not
    // skipped.
    EXPECT_TRUE(state.ShouldOverwriteFile(false));
    EXPECT_FALSE(state.ShouldSkipFile(false));

    state.Cancel();
    EXPECT_TRUE(state.WasCancelled());
    // ResumeFrom clears the cancel flag and sets the current index.
    state.ResumeFrom(3);
    EXPECT_FALSE(state.WasCancelled());
    EXPECT_EQ(state.CurrentIndex(), 3);

    // StartNew clears the counters, the conflict mode and the index.
    state.StartNew(2);
    EXPECT_EQ(state.TotalCount(), 0);
    EXPECT_EQ(state.ConflictMode(), TFileConflictMode::fcmNone);
    EXPECT_EQ(state.CurrentIndex(), 0);
}

} // namespace
} // namespace kvaderon
