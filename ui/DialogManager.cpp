// TDialogManager: one choice dialog per question, freed when it closes, and the folder chooser.
#include "ui/DialogManager.h"

#include "ui/FileChoosers.h"
#include "ui/MyDialog.h"
#include "ui/NativePaths.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

TDialogManager::TDialogManager(QWidget* AOwner) : FOwner(AOwner) {}

int TDialogManager::CreateCustomDialogWithMapping(const QString& ACaption, const QString& AText,
                                                  const QStringList& AButtonCaptions, const QList<int>& AButtonIndices,
                                                  int AMainIcon) {
    // The dialog is owned here and deleted as soon as the modal run returns, with the owner as its
    // parent.
    const auto dialog = std::make_unique<TForm2>(FOwner.data());
    return dialog->ExecuteWithButtonMapping(ACaption, AText, AButtonCaptions, AButtonIndices, AMainIcon);
}

int TDialogManager::CreateCustomDialog(const QString& ACaption, const QString& AText, const QStringList& AButtons,
                                       int AMainIcon) {
    const auto dialog = std::make_unique<TForm2>(FOwner.data());
    return dialog->Execute(ACaption, AText, AButtons, AMainIcon);
}

// A start folder that is not an existing directory is cleared so the chooser opens at its own
// default. On cancel the caller's string keeps that possibly cleared value and false is returned.
bool TDialogManager::SelectFolder(const QString& ATitle, QString& ASelectedFolder) {
    if (!QFileInfo(ASelectedFolder).isDir())
        ASelectedFolder.clear();
    const std::optional<QString> chosen = ChooseFolder(FOwner.data(), ATitle, ASelectedFolder);
    if (!chosen)
        return false;
    // cleanPath drops the trailing separator, so "/home/u/data/" is stored as "/home/u/data", in
    // native separators.
    ASelectedFolder = WithoutTrailingSeparator(*chosen);
    return true;
}
