// The open dialog for TIFF files with its preview pane, and the folder chooser.
#include "ui/FileChoosers.h"

#include "ui/PreviewPane.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

namespace {

// The open dialog's size and its name column: long names beside the preview pane.
constexpr QSize OpenDialogSize(1100, 600);
// Pixel width of column 0, the name column, in the dialog's detail view.
constexpr int NameColumnWidth = 460;

// The folders marked in the dialog's list, or the folder it shows when none is marked.
QStringList SelectedFolders(const QFileDialog& ADialog) {
    // Relies on the non-native dialog's list view named "listView". Selected rows are resolved
    // against the folder shown, and marked files are skipped. If the view is absent or nothing
    // usable is marked, the shown folder is returned alone.
    QStringList folders;
    if (const auto* list = ADialog.findChild<QListView*>(QStringLiteral("listView")))
        for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
            const QString path = ADialog.directory().absoluteFilePath(index.data().toString());
            if (QFileInfo(path).isDir())
                folders.append(QDir::toNativeSeparators(path));
        }
    if (folders.isEmpty())
        folders.append(QDir::toNativeSeparators(ADialog.directory().absolutePath()));
    return folders;
}

} // namespace

// The first filter is the one ChooseTiffFiles selects by default.
QStringList TiffNameFilters() {
    return {QStringLiteral("Файлы TIFF (*.tif *.tiff)"), QStringLiteral("Все файлы (*)")};
}

// Home, desktop, documents and pictures, then each drive, in that order. Empty, non-existent and
// repeated folders are dropped, so a documents location equal to home appears once.
QList<QUrl> SidebarPlaces() {
    QStringList folders;
    for (const auto location : {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation,
                                QStandardPaths::DocumentsLocation, QStandardPaths::PicturesLocation})
        folders.append(QStandardPaths::writableLocation(location));
    for (const QFileInfo& drive : QDir::drives())
        folders.append(drive.absoluteFilePath());
    QList<QUrl> places;
    for (const QString& folder : folders) {
        const QUrl place = QUrl::fromLocalFile(folder);
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !places.contains(place))
            places.append(place);
    }
    return places;
}

// Returns the chosen files in native separators when accepted, the folders when the folder button
// was used, and an empty list on plain cancel.
QStringList ChooseTiffFiles(QWidget* AParent, const QString& AStartFolder) {
    QFileDialog dialog(AParent);
    // The Qt dialog is required: the lookups of "treeView" and "buttonBox" and the preview pane's
    // grid layout only exist in Qt's own widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(TiffNameFilters());
    dialog.selectNameFilter(TiffNameFilters().first());
    dialog.setDirectory(AStartFolder);
    dialog.setSidebarUrls(SidebarPlaces());
    dialog.setSizeGripEnabled(true);
    AddPreviewPane(dialog);
    // Kept within the screen's available area, so on a 1024-pixel-wide area the width becomes 1024
    // instead of 1100.
    if (const QScreen* screen = dialog.screen())
        dialog.resize(OpenDialogSize.boundedTo(screen->availableSize()));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        details->header()->resizeSection(0, NameColumnWidth);
    // Folders are taken by a button of their own: the dialog's own button opens them.
    QStringList folders;
    auto* folderButton = new QPushButton(QStringLiteral("Выбрать папку…"), &dialog);
    folderButton->setObjectName(QStringLiteral("ChooseFolderButton"));
    folderButton->setToolTip(QStringLiteral("Выбрать отмеченные папки или, если не отмечено ни одной, "
                                            "открытую: все TIFF-файлы в них и во вложенных папках"));
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        buttons->addButton(folderButton, QDialogButtonBox::ActionRole);
    // Capturing by reference holds because exec() blocks until the dialog closes. Rejecting
    // afterwards sends exec() down the folders path.
    QObject::connect(folderButton, &QPushButton::clicked, &dialog, [&dialog, &folders] {
        folders = SelectedFolders(dialog);
        dialog.reject();
    });
    if (dialog.exec() != QDialog::Accepted)
        return folders;
    QStringList files;
    for (const QString& file : dialog.selectedFiles())
        files.append(QDir::toNativeSeparators(file));
    return files;
}

// Returns nullopt on cancel or an empty selection; otherwise the first selected folder in native
// separators.
std::optional<QString> ChooseFolder(QWidget* AParent, const QString& ATitle, const QString& AStartFolder) {
    QFileDialog dialog(AParent, ATitle, AStartFolder);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setSidebarUrls(SidebarPlaces());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}
