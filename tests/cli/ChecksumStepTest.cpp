// With checksums a file is done only when its line is in SHA256SUMS: runs on an in-memory file
// system that fails its n-th call, each followed by a run over what the first one left.
#include "cli/FileBatch.h"
#include "cli/RunJson.h"
#include "core/proof/ChecksumList.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/MemoryFileSystem.h"

namespace kvaderon::cli {
namespace {

using namespace test;

// The target sits in /out, so its checksum list is /out/SHA256SUMS and the name written in the
// line is "a.tif".
const TFileTask task = {"/scans/a.tif", "/out/a.tif", {}};
// This is the report message when an existing target is kept.
const char* const keptText = "Пропущен: файл назначения уже существует";

class ChecksumStep : public TCliTest {
protected:
    // Report is the one task's report, and ExitStatus is the code computed from the run's totals.
    struct TRun {
        TFileReport Report;
        int ExitStatus = 0;
    };

    // The command line's run over the one task, an existing target kept.
    static TRun Run(TMemoryFileSystem& AFiles) {
        TFileStep step;
        step.Checksums = true;
        // Every run keeps an existing target, so a second run never rewrites what the first one
        // left.
        step.AskExistingTarget = [](const std::filesystem::path&) { return TExistingTargetChoice::etcKeepExisting; };
        TRun run;
        TInvertTotals totals;
        // One job and one task: the callback keeps the single report, adds it to the totals, and
        // returns true to go on.
        TFileBatch(AFiles, {task}, step, 1).Run([&](std::size_t, const TFileReport& AReport) {
            run.Report = AReport;
            totals.Add(AReport);
            return true;
        });
        // The tests below expect 0 for success or a kept target, 1 for an unproven target, and 3
        // for a retryable failure.
        run.ExitStatus = totals.Status.Code();
        return run;
    }

    static std::string List(TMemoryFileSystem& AFiles) {
        // A missing list gives "", the same as an empty one.
        if (!AFiles.Exists("/out/SHA256SUMS"))
            return {};
        const TBytes& bytes = AFiles.Node("/out/SHA256SUMS").Bytes;
        return {bytes.begin(), bytes.end()};
    }

    // Sha256Of reads from the real disk, so bytes held in memory are hashed here instead.
    static std::string Sha256(const TBytes& ABytes) {
        platform::TSha256 hash;
        hash.Update(ABytes.data(), ABytes.size());
        return hash.FinishHex();
    }
};

TEST_F(ChecksumStep, AFileWithoutItsLineIsAnErrorUntilARunProvesItAndAddsTheLine) {
    const TBytes negative = BuildImage(Image(1)).Build();
    const TBytes positive = Positive(Image(1));
    const std::string line = ChecksumLine("a.tif", Sha256(positive));
    bool positiveWithoutLine = false;
    for (const TFault fault : Faults) {
        // Each failing call number gets a fresh file system. The loop ends only when the fault
        // comes too late to hit the run.
        for (std::size_t call = 1;; ++call) {
            SCOPED_TRACE(testing::Message() << "call " << call << (fault.AndAfter ? " and after" : ""));
            TMemoryFileSystem files;
            files.Write(task.Input, negative);
            files.FailCall(call, fault.Error, fault.AndAfter);
            const TRun first = Run(files);
            // Passing call 0 here disarms the fault, and the second run is expected to succeed
            // over whatever the first left.
            files.FailCall(0, fault.Error);
            // written is true only when the target holds exactly the positive bytes, not a partial
            // file.
            const bool written = files.Exists(task.Target) && files.Node(task.Target).Bytes == positive;
            // The fault missed every call: the list must hold exactly the line. Requiring call >
            // 10 shows earlier call numbers did hit the file and list steps.
            if (first.Report.Outcome == TFileOutcome::foProcessed) {
                EXPECT_EQ(List(files), line);
                EXPECT_EQ(first.ExitStatus, 0);
                EXPECT_GT(call, 10u) << "too few calls for one file and its line";
                break;
            }
            // Any hit call must end in an error with a single error line and a retry flag, and the
            // run exits with 3.
            ASSERT_EQ(first.Report.Outcome, TFileOutcome::foError);
            ASSERT_EQ(first.Report.Lines.size(), 1u) << "no line may claim success";
            EXPECT_TRUE(first.Report.Lines[0].IsError);
            EXPECT_TRUE(first.Report.Retry) << first.Report.Reason;
            EXPECT_EQ(first.ExitStatus, 3);
            const bool lineWritten = List(files) == line;
            // This records the case where the target was renamed into place but the list line is
            // missing. The check after the loop requires that at least one call number produces
            // it.
            positiveWithoutLine = positiveWithoutLine || (written && !lineWritten);

            // Whatever the first run left, the second must end with the positive target, exactly
            // one line in the list, and exit status 0.
            const TRun second = Run(files);
            EXPECT_EQ(files.Node(task.Target).Bytes, positive);
            EXPECT_EQ(List(files), line);
            EXPECT_EQ(second.ExitStatus, 0) << second.Report.Reason;
            // With no complete target, the second run inverts the file again.
            if (!written) {
                EXPECT_EQ(second.Report.Outcome, TFileOutcome::foProcessed);
                continue;
            }
            // A complete target is kept. If its line was missing, the run proves the target and
            // adds the line, which appends ChecksumLineAddedText to the message.
            EXPECT_EQ(second.Report.Outcome, TFileOutcome::foSkipped);
            ASSERT_EQ(second.Report.Lines.size(), 1u);
            EXPECT_EQ(second.Report.Lines[0].Message,
                      lineWritten ? std::string(keptText) : keptText + std::string("; ") + ChecksumLineAddedText);
        }
    }
    EXPECT_TRUE(positiveWithoutLine) << "no call failed between the rename and the line";
}

TEST_F(ChecksumStep, AKeptTargetWithoutItsLineGetsItOnlyWhenItIsTheInversion) {
    const TBytes negative = BuildImage(Image(1)).Build();
    TImageLayout other = Image(1);
    // Flipping the low bit of one sample makes this positive differ from the true inversion.
    other.Samples[3] ^= 1;
    const struct {
        const char* Name;
        TBytes Target;
        bool Holds;
    } cases[] = {
        {"the positive", Positive(Image(1)), true},
        {"one sample changed", Positive(other), false},
        {"the negative copied", negative, false},
        {"cut short", TBytes(negative.begin(), negative.end() - 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryFileSystem files;
        files.Write(task.Input, negative);
        files.Write(task.Target, c.Target);
        // There is no list here, so each kept target has to be proven against the input.
        const TRun run = Run(files);
        // The target's bytes stay untouched in every case, whether proven or not.
        EXPECT_EQ(files.Node(task.Target).Bytes, c.Target);
        if (c.Holds) {
            EXPECT_EQ(run.Report.Outcome, TFileOutcome::foSkipped);
            EXPECT_EQ(run.Report.Lines.back().Message, keptText + std::string("; ") + ChecksumLineAddedText);
            EXPECT_EQ(run.Report.Notes, std::vector<std::string>{ChecksumLineAddedText});
            EXPECT_EQ(List(files), ChecksumLine("a.tif", Sha256(c.Target)));
            EXPECT_EQ(run.ExitStatus, 0);
            continue;
        }
        // A target that is not the inversion is a non-retryable error, and exit status is 1.
        // rfind(..., 0) == 0 checks that Reason starts with UnprovenTargetText, and no list is
        // written.
        EXPECT_EQ(run.Report.Outcome, TFileOutcome::foError);
        EXPECT_TRUE(run.Report.Lines.back().IsError);
        EXPECT_EQ(run.Report.Reason.rfind(UnprovenTargetText, 0), 0u) << run.Report.Reason;
        EXPECT_FALSE(run.Report.Retry);
        EXPECT_EQ(List(files), "");
        EXPECT_EQ(run.ExitStatus, 1);
    }
}

// A target that has its line is not read again: the run costs one look into the list.
TEST_F(ChecksumStep, AKeptTargetWithItsLineIsNotCheckedAgain) {
    TMemoryFileSystem files;
    files.Write(task.Input, BuildImage(Image(1)).Build());
    // The target is Image(2)'s negative while the line claims Image(1)'s positive, so a skip
    // without complaint shows the target was never hashed.
    const TBytes tampered = BuildImage(Image(2)).Build();
    files.Write(task.Target, tampered);
    const std::string line = ChecksumLine("a.tif", Sha256(Positive(Image(1))));
    files.Write("/out/SHA256SUMS", TBytes(line.begin(), line.end()));
    const TRun run = Run(files);
    EXPECT_EQ(run.Report.Outcome, TFileOutcome::foSkipped);
    EXPECT_EQ(run.Report.Lines.back().Message, keptText);
    EXPECT_EQ(run.ExitStatus, 0);
    // Every byte read is the list itself: neither the input nor the target was read.
    EXPECT_EQ(files.BytesRead(), line.size());
}

} // namespace
} // namespace kvaderon::cli
