// The window's batch on an in-memory file system that fails its n-th call, as the command line's
// batch is tested: whatever call fails, every file ends with its positive or its line (or counted
// as not processed when the destination refused it), no input changes, no temporary file stays
// that no message names.
#include "tests/support/FaultLoop.h"
#include "tests/ui/Form1Fixture.h"

#include "core/platform/SystemError.h"
#include "core/text/PathText.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/RunLayouts.h"

#include <QPushButton>
#include <QTextDocument>

namespace {

namespace fs = std::filesystem;
using namespace kvaderon::test;

class BatchFaultTest : public Form1Test {};

// Two files, the second with an older target that the user overwrites. The n-th call is counted
// from the press of the button; the chunk reader reads ahead on its own thread, so which call
// is the n-th can differ from run to run, but every n is one of the orders a run can take.
TEST_F(BatchFaultTest, EveryFailingCallEndsWithWholePositivesOrErrorLinesAndNoTemporaryFile) {
    const std::vector<fs::path> inputs = {"/in/a.tif", "/in/b.tif"};
    const std::vector<fs::path> targets = {"/out/a.tif", "/out/b.tif"};
    const TBytes old = {'o', 'l', 'd'};
    for (const TFault fault : Faults) {
        for (std::size_t call = 1;; ++call) {
            SCOPED_TRACE(testing::Message() << "call " << call << (fault.AndAfter ? " and after" : ""));
            TMemoryFileSystem files;
            for (std::size_t i = 0; i < inputs.size(); ++i)
                files.Write(inputs[i], LayoutNegative(std::uint16_t(i + 1)));
            files.Write(targets[1], old);
            Script->Questions.clear();
            Script->Answers = {kvaderon::efaOverwrite};
            Form = MakeForm({}, &files);
            TForm1TestAccess access = Access();
            access.SetInputFiles({QStringLiteral("/in/a.tif"), QStringLiteral("/in/b.tif")});
            access.OutputFolder() = QStringLiteral("/out/");
            access.UpdateButtons();
            const std::size_t callsBefore = files.Calls();
            files.FailCall(call, fault.Error, fault.AndAfter);

            Control<QPushButton>("btnInvert")->click();

            const QStringList lines = Log()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const bool interrupted = !lines.isEmpty() && lines.back().startsWith(QStringLiteral("Обработка прервана"));
            std::vector<std::string> kept;
            std::vector<std::string> messages;
            for (const QString& line : lines)
                messages.push_back(line.toStdString());
            for (const TDialogQuestion& question : Script->Questions)
                messages.push_back(question.Text.toStdString());
            bool allDone = true;
            ASSERT_FALSE(lines.isEmpty() && Script->Questions.empty()) << "the run said nothing";
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                SCOPED_TRACE(inputs[i].string());
                EXPECT_EQ(files.Node(inputs[i]).Bytes, LayoutNegative(std::uint16_t(i + 1)));
                kept.push_back(kvaderon::PathToUtf8(inputs[i]));
                if (files.Exists(targets[i]))
                    kept.push_back(kvaderon::PathToUtf8(targets[i]));
                const bool done =
                    files.Exists(targets[i]) && files.Node(targets[i]).Bytes == LayoutPositive(std::uint16_t(i + 1));
                allDone = allDone && done;
                if (done)
                    continue;
                if (files.Exists(targets[i])) {
                    EXPECT_EQ(files.Node(targets[i]).Bytes, old) << "a target is whole or untouched";
                }
                const QString name = QString::fromStdString(inputs[i].filename().string());
                const bool told = std::any_of(lines.begin(), lines.end(), [&](const QString& ALine) {
                    return ALine.contains(name + QStringLiteral(": ")) && !ALine.endsWith(QStringLiteral("ОК!"));
                });
                // Before the run: the destination could not be made; the window said so.
                const bool refusedAtStart = lines.isEmpty() && !Script->Questions.empty();
                EXPECT_TRUE(told || interrupted || refusedAtStart) << lines.join(QLatin1Char('|')).toStdString();
            }
            ExpectOnlyNamedTemporaryFilesLeft(files, kept, messages);
            EXPECT_EQ(files.OpenFiles(), 0);
            const bool faultMissed = files.Calls() - callsBefore < call;
            Form.reset();
            if (faultMissed) {
                EXPECT_TRUE(allDone) << "with no call failing both positives are written";
                EXPECT_GT(call, 15u) << "too few calls for two files";
                break;
            }
        }
    }
}

} // namespace
