// The command line's batch on an in-memory file system that fails its n-th call.
#include "cli/FileBatch.h"
#include "core/platform/SystemError.h"
#include "core/text/PathText.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/MemoryFileSystem.h"

namespace kvaderon::cli {
namespace {

using namespace test;

class FileBatchFaults : public TCliTest {};

// Three files on two threads: one new target, one that exists, one in a subfolder to be made.
TEST_F(FileBatchFaults, EveryFailingCallEndsInReportsInListOrderAndWholeOrUntouchedTargets) {
    // c.tif's target folder /out/sub does not exist before the run, so the batch has to create it.
    const std::vector<TFileTask> tasks = {
        {"/scans/a.tif", "/out/a.tif", {}},
        {"/scans/b.tif", "/out/b.tif", {}},
        {"/scans/sub/c.tif", "/out/sub/c.tif", {}},
    };
    // Task 1's target already holds "old" before every run.
    const std::size_t existing = 1;
    const TBytes old = {'o', 'l', 'd'};
    std::vector<TBytes> inputs;
    std::vector<TBytes> positives;
    for (std::uint16_t i = 0; i < tasks.size(); ++i) {
        inputs.push_back(BuildImage(Image(i + 1)).Build());
        positives.push_back(Positive(Image(i + 1)));
    }
    // Both answers to the existing target are run through every fault and call number.
    for (const bool overwrite : {true, false}) {
        for (const TFault fault : Faults) {
            // The call number rises until a run reports no error, meaning the fault hit nothing.
            for (std::size_t call = 1;; ++call) {
                SCOPED_TRACE(testing::Message() << "call " << call << (fault.AndAfter ? " and after" : "")
                                                << (overwrite ? ", overwrite" : ", skip"));
                TMemoryFileSystem files;
                for (std::size_t i = 0; i < tasks.size(); ++i)
                    files.Write(tasks[i].Input, inputs[i]);
                files.Write(tasks[existing].Target, old);
                files.FailCall(call, fault.Error, fault.AndAfter);
                TFileStep step;
                step.AskExistingTarget = [overwrite](const std::filesystem::path&) {
                    return overwrite ? TExistingTargetChoice::etcOverwriteAll : TExistingTargetChoice::etcKeepExisting;
                };
                std::vector<std::size_t> order;
                std::vector<TFileReport> reports;
                // The batch runs two jobs, but the callback must still see indexes in list order.
                TFileBatch(files, tasks, step, 2).Run([&](std::size_t AIndex, const TFileReport& AReport) {
                    order.push_back(AIndex);
                    reports.push_back(AReport);
                    return true;
                });
                ASSERT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));

                // kept collects the paths allowed to remain: every input, plus each target that
                // exists.
                std::vector<std::string> kept;
                std::vector<std::string> errors;
                for (std::size_t i = 0; i < tasks.size(); ++i) {
                    const TFileReport& report = reports[i];
                    EXPECT_EQ(files.Node(tasks[i].Input).Bytes, inputs[i]);
                    kept.push_back(PathToUtf8(tasks[i].Input));
                    if (files.Exists(tasks[i].Target))
                        kept.push_back(PathToUtf8(tasks[i].Target));
                    ASSERT_FALSE(report.Lines.empty()) << i;
                    // A processed target holds exactly its positive, and only task 1 counts as
                    // overwritten.
                    if (report.Outcome == TFileOutcome::foProcessed) {
                        EXPECT_EQ(files.Node(tasks[i].Target).Bytes, positives[i]) << i;
                        EXPECT_EQ(report.Overwritten, i == existing) << i;
                        continue;
                    }
                    // An unprocessed task leaves b's old bytes or no target at all, never a
                    // partial file.
                    if (i == existing) {
                        EXPECT_EQ(files.Node(tasks[i].Target).Bytes, old);
                    } else {
                        EXPECT_FALSE(files.Exists(tasks[i].Target)) << i;
                    }
                    // Skipping happens only for the existing target when the answer is keep.
                    if (report.Outcome == TFileOutcome::foSkipped) {
                        EXPECT_TRUE(i == existing && !overwrite) << i;
                        continue;
                    }
                    errors.push_back(report.Reason);
                    EXPECT_TRUE(report.Lines.back().IsError) << i;
                    // Each failure must be retryable and must name the system error text of the
                    // injected fault.
                    EXPECT_TRUE(report.Retry) << "a failing disk is worth a retry: " << report.Reason;
                    EXPECT_NE(report.Reason.find(platform::SystemErrorText(std::make_error_code(fault.Error))),
                              std::string::npos)
                        << report.Reason;
                }
                // This gets the surviving paths and the collected error reasons.
                ExpectOnlyNamedTemporaryFilesLeft(files, kept, errors);
                // No file may stay open after a failure.
                EXPECT_EQ(files.OpenFiles(), 0);
                if (errors.empty()) {
                    // With no error the fault came after the last call, and more than 20 calls
                    // shows the earlier numbers covered three files.
                    EXPECT_GT(call, 20u) << "too few calls for three files";
                    break;
                }
            }
        }
    }
}

} // namespace
} // namespace kvaderon::cli
