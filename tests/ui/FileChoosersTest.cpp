// The choosers' sidebar and filters, as a Windows user looks for them.
#include "ui/FileChoosers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The sidebar holds each of the user's desktop, documents, pictures and home folders that exists,
// plus every drive, and no entry twice.
TEST(FileChoosers, TheSidebarHoldsTheUsersFoldersAndEveryDriveOnce) {
    const QList<QUrl> places = SidebarPlaces();
    QStringList expected;
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::PicturesLocation, QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // A standard folder that does not exist on this machine is not required in the sidebar.
        if (QFileInfo(folder).isDir())
            expected.append(folder);
    }
    const QFileInfoList drives = QDir::drives();
    // A machine with no drives would make the check below pass trivially, so the test stops here
    // instead.
    ASSERT_FALSE(drives.isEmpty());
    for (const QFileInfo& drive : drives)
        expected.append(drive.absoluteFilePath());
    for (const QString& folder : expected)
        EXPECT_TRUE(places.contains(QUrl::fromLocalFile(folder))) << folder.toStdString();
    // Checking each place once also covers machines where two standard locations resolve to the
    // same folder: it must still appear only once.
    for (const QUrl& place : places) {
        EXPECT_EQ(places.count(place), 1) << place.toString().toStdString();
        // Every entry must be an existing directory, so a missing standard folder never slips in.
        EXPECT_TRUE(QFileInfo(place.toLocalFile()).isDir()) << place.toString().toStdString();
    }
}

// The TIFF filter comes first, so the chooser opens with it selected, and the catch-all follows.
TEST(FileChoosers, TheFiltersAreRussianAndTiffComesFirst) {
    EXPECT_EQ(TiffNameFilters(),
              (QStringList{QStringLiteral("Файлы TIFF (*.tif *.tiff)"), QStringLiteral("Все файлы (*)")}));
}

} // namespace
