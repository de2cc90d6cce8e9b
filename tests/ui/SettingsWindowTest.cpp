// The main window and its settings file: what comes back after closing and starting again,
// recovery from bad files, the message when the file cannot be written, the settings button.
#include "tests/ui/Form1Fixture.h"
#include "ui/NativePaths.h"
#include "ui/SettingsLocation.h"
#include "ui/platform/StyleManager.h"

#include "core/settings/DefaultSettings.h"
#include "core/text/PathText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffBuilder.h"

#include <QFileInfo>

#include <vector>

namespace {

namespace fs = std::filesystem;
using kvaderon::test::ReadTextFile;
using kvaderon::test::TTempDir;
using kvaderon::test::WriteTextFile;

class SettingsWindowTest : public Form1Test {
protected:
    // The window is destroyed first; then the theme manager, which is one instance for the whole
    // process, goes back to the default theme so the next test starts from it.
    void TearDown() override {
        Form.reset();
        TStyleManager::Instance().TrySetStyle(QString::fromUtf8(kvaderon::DefaultStyleName));
    }

    TTempDir Dir;
    // File is initialised from Dir, so Dir must stay declared above it: members are initialised in
    // declaration order.
    fs::path File = Dir / "kvaderon.ini";
};

// Each case starts the window twice. The first start shows which theme the file and the desktop's
// darkness give. The second start flips the darkness and expects the same theme, so that theme
// must have come from the file. For example, "no file, dark desktop" starts with Windows10
// Charcoal, which is stored on close, and the light-desktop start that follows still shows
// Windows10 Charcoal.
TEST_F(SettingsWindowTest, TheFirstStartFollowsTheDesktopAndLaterStartsTheStoredTheme) {
    struct TCase {
        const char* Name;
        const char* FileText; // nullptr: no file
        bool SystemIsDark;
        QString Theme;
    };
    // Without a stored theme the desktop decides: Windows10 when light, Windows10 Charcoal when
    // dark. A stored theme wins even when its darkness disagrees with the desktop.
    const std::vector<TCase> cases = {
        {"no file, light desktop", nullptr, false, QStringLiteral("Windows10")},
        {"no file, dark desktop", nullptr, true, QStringLiteral("Windows10 Charcoal")},
        {"a file without a theme, light desktop", "[Files]\nLastSaveFolder=\n", false, QStringLiteral("Windows10")},
        {"a stored dark theme, light desktop", "[Application]\nVCLStyle=Aqua Graphite\n", false,
         QStringLiteral("Aqua Graphite")},
        {"a stored light theme, dark desktop", "[Application]\nVCLStyle=Windows11 Modern Light\n", true,
         QStringLiteral("Windows11 Modern Light")},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Clears the file left by the previous case, so the first start sees only FileText or
        // nothing; fs::remove does nothing when the file is absent.
        fs::remove(File);
        if (test.FileText != nullptr)
            WriteTextFile(File, test.FileText);
        Script->SystemIsDark = test.SystemIsDark;
        Form = MakeForm(File);
        EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), test.Theme);
        Form->close();
        Form.reset();
        // Closed, the window stores the theme it started with; the next start keeps it.
        Script->SystemIsDark = !test.SystemIsDark;
        Form = MakeForm(File);
        EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), test.Theme);
        Form.reset();
    }
}

// An existing folder is shown, enables BitBtn5 and gives the prompt for files only. A missing
// folder is still kept as LastSaveFolder but is shown as not chosen, with BitBtn5 disabled. An
// empty value asks for both files and a folder.
TEST_F(SettingsWindowTest, StoredDestinationDecidesStartStatus) {
    struct TCase {
        QString LastSaveFolder;
        QString FolderLabel;
        QString Status;
        bool OpenEnabled;
    };
    const QString existing = Native(Dir.Path()) + QStringLiteral("/");
    // A subfolder that is never created, so its path stays missing.
    const QString missing = existing + QStringLiteral("gone/");
    for (const TCase& test :
         {TCase{existing, existing, QStringLiteral("Выберите файлы для инверсии"), true},
          TCase{missing, QStringLiteral("Папка не выбрана"), QStringLiteral("Выберите файлы для инверсии"), false},
          TCase{QString(), QStringLiteral("Папка не выбрана"), QStringLiteral("Выберите файлы и целевую папку"),
                false}}) {
        WriteTextFile(File, "[Files]\nLastSaveFolder=" + test.LastSaveFolder.toStdString() + "\n");
        // MakeForm runs before the assignment, so the previous case's window still exists while
        // the new one reads the file.
        Form = MakeForm(File);
        EXPECT_EQ(LabelText("lblFolderName"), test.FolderLabel);
        EXPECT_EQ(LabelText("lblStatus"), test.Status);
        EXPECT_EQ(Control("BitBtn5")->isEnabled(), test.OpenEnabled);
        EXPECT_EQ(Access().LastSaveFolder(), test.LastSaveFolder);
    }
}

// Settings-dialog edits, a theme chosen outside the dialog, the window size and both folders all
// survive closing and starting again. The hand-written comment and the unknown key at the head of
// the file stay in front of what the window writes.
TEST_F(SettingsWindowTest, EverythingComesBackAfterClosingAndStartingAgain) {
    WriteTextFile(File, "; kept by hand\n[Application]\nMine=1\n");
    const QString folder = Native(Dir.Path()) + QStringLiteral("/Плёнка 1975/");
    // A non-ASCII folder name checks that paths go through the file and back unchanged.
    fs::create_directory(Dir.Path() / u8"Плёнка 1975");

    Form = MakeForm(File);
    kvaderon::TAppSettings edited = Access().Settings();
    // Prefix and Postfix carry leading and trailing spaces; the check on Postfix expects it quoted
    // in the file so the spaces survive.
    edited.Prefix = "! ";
    edited.Postfix = "  _pos";
    // One colour is given as a raw number and one through RGBColor; both must come back equal.
    edited.OutputColorsBW.W.OK = 0x00123456;
    edited.OutputColorsBW.B.Error = kvaderon::RGBColor(1, 2, 3);
    // NextSettings is what the scripted settings dialog hands back, so ShowSettingsDialog takes
    // these edits as confirmed.
    Script->NextSettings = edited;
    Access().ShowSettingsDialog();
    // The theme changes after the dialog, so LastStyle in edited is stale until the expected value
    // is set before the comparison.
    TStyleManager::Instance().TrySetStyle(QStringLiteral("Windows10")); // the window menu
    Form->resize(900 - 16, 700 - 38);
    Access().LastOpenFolder() = folder;
    Access().LastSaveFolder() = folder;
    Form->close();
    Form.reset();
    // With the default theme back in place, the Windows10 seen after the next start can only come
    // from the file.
    TStyleManager::Instance().TrySetStyle(QString::fromUtf8(kvaderon::DefaultStyleName));

    const std::string text = ReadTextFile(File);
    // VCLStyle is appended after the existing keys of [Application], not in place of them.
    EXPECT_TRUE(text.starts_with("; kept by hand\n[Application]\nMine=1\nVCLStyle=Windows10\n")) << text;
    EXPECT_NE(text.find("Postfix=\"  _pos\"\n"), std::string::npos) << text;

    Form = MakeForm(File);
    edited.LastStyle = "Windows10";
    EXPECT_EQ(Access().Settings(), edited);
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), QStringLiteral("Windows10"));
    // The test expects the W set of output colours to be in use under Windows10.
    EXPECT_EQ(Access().OutputColors(), edited.OutputColorsBW.W);
    EXPECT_EQ(Form->size(), QSize(900 - 16, 700 - 38));
    EXPECT_EQ(Access().LastOpenFolder(), folder);
    EXPECT_EQ(Access().OutputFolder(), folder);
}

// The stored size of a maximised window comes back as a normal window of that size. WaitUntil
// waits for both the state and the larger width, since the window system applies them after
// showMaximized returns.
TEST_F(SettingsWindowTest, MaximisedWindowComesBackAsANormalWindowOfItsSize) {
    Form = MakeForm(File);
    Form->showMaximized();
    ASSERT_TRUE(WaitUntil([this] { return Form->isMaximized() && Form->width() > 640; }));
    const QSize maximised = Form->size();
    Form->close();
    // Reassigning Form destroys the closed window only after the new one is made, so the new
    // window reads what close wrote.
    Form = MakeForm(File);
    Form->show();
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->size(), maximised);
}

// One file holds unreadable values (an unknown theme, a non-numeric Height, a colour word); the
// other holds raw bytes. Every unreadable value falls back to its default and the start status is
// the one for no chosen folder.
TEST_F(SettingsWindowTest, BadValuesFallBackToTheirDefaults) {
    // The byte string passes its length, 15, because it begins with a zero byte; without the count
    // the std::string constructor would stop there and give an empty string.
    for (const std::string& text : {std::string("[Application]\nVCLStyle=No Such Theme\nHeight=tall\nWidth=700\n"
                                                "[Colors]\nOK_B=strawberry\nOK_W=#010203\n"),
                                    std::string("\0\xFF\xFE[Application\n\x01=\x02\n", 15)}) {
        WriteTextFile(File, text);
        Form = MakeForm(File);
        EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), QStringLiteral("Windows10 Charcoal"));
        EXPECT_EQ(Access().Settings().LastStyle, kvaderon::DefaultStyleName);
        EXPECT_EQ(Form->height(), 480 - 38);
        EXPECT_EQ(Access().Settings().OutputColorsBW.B.OK, kvaderon::DefaultOutputColors().B.OK);
        EXPECT_EQ(LabelText("lblStatus"), QStringLiteral("Выберите файлы и целевую папку"));
    }
    // Checked after the loop, so this covers the binary file.
    EXPECT_EQ(Access().Settings().OutputColorsBW.W.OK, kvaderon::DefaultOutputColors().W.OK);
    // After closing, the binary file still begins with its original bytes, and no question was
    // asked about the bad content.
    Form->close();
    EXPECT_TRUE(ReadTextFile(File).starts_with(std::string("\0\xFF\xFE[Application\n\x01=\x02\n", 15)))
        << "a binary file keeps its bytes";
    EXPECT_TRUE(Script->Questions.empty());
}

// One path runs through a plain file; the other names a folder. The window still starts with the
// default theme. Closing asks exactly one error question naming the path and the reason, then goes
// on.
TEST_F(SettingsWindowTest, FileThatCannotBeWrittenIsReportedAndClosingGoesOn) {
    struct TCase {
        fs::path File;
        QString Reason;
    };
    WriteTextFile(Dir / "plain", "x");
    fs::create_directory(Dir / "folder.ini");
    for (const TCase& test : {TCase{Dir / "plain" / "kvaderon.ini", QStringLiteral("Часть пути не является папкой")},
                              TCase{Dir / "folder.ini", QStringLiteral("Указан путь к папке, а не к файлу")}}) {
        // Cleared for each case, so the count of one covers only this window's close.
        Script->Questions.clear();
        Form = MakeForm(test.File);
        EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), QStringLiteral("Windows10 Charcoal"))
            << "the window comes up fully";
        Form->close();
        ASSERT_EQ(Script->Questions.size(), 1u);
        const TDialogQuestion& question = Script->Questions[0];
        EXPECT_EQ(question.Text, QStringLiteral("Не удалось сохранить настройки: ") + Native(test.File) +
                                     QStringLiteral(": ") + test.Reason);
        EXPECT_EQ(question.Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(question.MainIcon, 1);
    }
    // The plain file standing in the first path keeps its content.
    EXPECT_EQ(ReadTextFile(Dir / "plain"), "x");
}

// The first click, with no NextSettings, ends the dialog without confirmation: the dialog was
// given the current settings and nothing changes. The second click confirms edits, which apply at
// once, theme and colours included.
TEST_F(SettingsWindowTest, SettingsButtonTakesOverConfirmedSettingsOnly) {
    Control<QToolButton>("SpeedButton2")->click();
    ASSERT_EQ(Script->EditedSettings.size(), 1u);
    EXPECT_EQ(Script->EditedSettings[0], Access().Settings());
    EXPECT_EQ(Access().Settings().LastStyle, "Windows10 Charcoal") << "closed: nothing changes";

    kvaderon::TAppSettings edited = Access().Settings();
    edited.LastStyle = "Windows10";
    edited.Prefix = " p ";
    edited.OutputColorsBW.W.Names = 0x00ABCDEF;
    Script->NextSettings = edited;
    Control<QToolButton>("SpeedButton2")->click();
    EXPECT_EQ(Access().Settings(), edited);
    EXPECT_EQ(TStyleManager::Instance().ActiveStyleName(), QStringLiteral("Windows10"));
    EXPECT_EQ(Access().OutputColors(), edited.OutputColorsBW.W);
}

TEST(SettingsLocation, BesideTheExecutableUnlessItsFolderIsASystemReadOnlyOrInstalledOne) {
    TTempDir dir;
    const QString folder = Native(dir.Path());
    const QString installed = folder + QStringLiteral("/installed");
    const QString installedWithIni = folder + QStringLiteral("/installed-with-ini");
    for (const QString& sub : {installed, installedWithIni}) {
        ASSERT_TRUE(QDir().mkpath(sub));
        // The marker is written empty; its presence alone is what the cases depend on.
        WriteTextFile(ToPath(sub + QLatin1Char('/') + QLatin1String(InstalledMarker)), "");
    }
    WriteTextFile(ToPath(installedWithIni + QStringLiteral("/kvaderon.ini")), "");
    const QString config = QStringLiteral("/home/user/.config/kvaderon");
    struct TCase {
        QString Executable;
        QString Expected;
    };
    std::vector<TCase> cases{
        {folder + QStringLiteral("/kvaderon"), folder + QStringLiteral("/kvaderon.ini")},
        {folder + QStringLiteral("/missing/kvaderon"), config + QStringLiteral("/kvaderon.ini")},
        {installed + QStringLiteral("/kvaderon.exe"), config + QStringLiteral("/kvaderon.ini")},
        {installedWithIni + QStringLiteral("/kvaderon.exe"), installedWithIni + QStringLiteral("/kvaderon.ini")}};
    // Where /usr is the system's folder: on Windows the path names a folder of the current drive.
    if (QFileInfo(QStringLiteral("/usr")).absoluteFilePath() == QStringLiteral("/usr"))
        cases.push_back({QStringLiteral("/usr/bin/kvaderon"), config + QStringLiteral("/kvaderon.ini")});
    // The expected value is turned into a path through Utf8ToPath, so the comparison is between
    // paths rather than text.
    for (const TCase& test : cases)
        EXPECT_EQ(SettingsFilePath(test.Executable, config), kvaderon::Utf8ToPath(test.Expected.toStdString()))
            << test.Executable.toStdString();
}

} // namespace
