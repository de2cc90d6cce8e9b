/*
 * Runs one batch of the main window with no user: it builds TForm1 with services that answer every
 * dialog with 2, refuse folder selection, return AOut as the output folder and report the shell
 * open as done. It then opens the files, clicks BitBtn2 and then btnInvert, and reads back the
 * time, the log text and the status label.
 */
#include "bench/WindowBatch.h"

#include "ui/DialogManager.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <chrono>

namespace kvaderon::bench {

namespace {

// Closes every dialog without a button, as Escape would.
class TClosingDialogManager : public TDialogManager {
public:
    int CreateCustomDialogWithMapping(const QString&, const QString&, const QStringList&, const QList<int>&,
                                      int) override {
        return 2;
    }
    int CreateCustomDialog(const QString&, const QString&, const QStringList&, int) override { return 2; }
    bool SelectFolder(const QString&, QString&) override { return false; }
};

} // namespace

// Gives a filesystem path the platform's separators as a QString; it is used for both the input
// paths and the output folder.
QString Native(const std::filesystem::path& APath) {
    return QDir::toNativeSeparators(QString::fromStdString(APath.string()));
}

TWindowBatch RunWindowBatch(const QStringList& APaths, const std::filesystem::path& AOut) {
    TForm1Services services;
    services.DialogManager = std::make_unique<TClosingDialogManager>();
    services.ChooseOutputFolder = [AOut](QWidget*, const QString&, const QString&) {
        return std::optional<QString>(Native(AOut));
    };
    services.OpenFolderInShell = [](const QString&) { return true; };
    TForm1 form(std::move(services));
    form.OpenFiles(APaths);
    form.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    // The clock starts after the BitBtn2 click, so Seconds covers only what happens inside the
    // btnInvert click.
    const auto start = std::chrono::steady_clock::now();
    form.findChild<QPushButton*>(QStringLiteral("btnInvert"))->click();
    TWindowBatch batch;
    batch.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    batch.OutcomeLines = form.findChild<QTextEdit*>(QStringLiteral("RichEdit1"))->toPlainText().toStdString();
    batch.Summary = form.findChild<QLabel*>(QStringLiteral("lblStatus"))->text().toStdString();
    return batch;
}

} // namespace kvaderon::bench
