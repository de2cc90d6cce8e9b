// The preview pane of the open dialog, its pictures made off the user-interface thread.
#include "ui/PreviewPane.h"

#include "core/inversion/TiffPreview.h"
#include "core/run/InputFiles.h"
#include "ui/NativePaths.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace {

// Room for a negative and its positive side by side.
constexpr QSize PreviewBox(328, 164);
// Pixels between the negative and the positive in the combined picture.
constexpr int PreviewGap = 8;

// Copies row by row because QImage rows are padded to four bytes while Rgb is packed: width 5 has
// 15 bytes of data in a 16-byte scanline.
QImage ToImage(const kvaderon::TTiffPicture& APicture) {
    QImage image(int(APicture.Width), int(APicture.Height), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), APicture.Rgb.data() + std::size_t(y) * APicture.Width * 3,
                    std::size_t(APicture.Width) * 3);
    return image;
}

// A TIFF file: its negative and, beside it, the positive it will become; or why it cannot be.
TPreviewContent NegativeAndPositive(const QString& AFileName, const QSize& ABox) {
    // The largest square side that fits two pictures and the gap: for the 328×164 box, (328−8)/2 =
    // 160 and min(160, 164) = 160. A box too small gives empty content.
    const int side = std::min((ABox.width() - PreviewGap) / 2, ABox.height());
    if (side <= 0)
        return {};
    const kvaderon::TTiffPreview preview =
        kvaderon::MakeTiffPreview(ToPath(AFileName), std::uint32_t(side), kvaderon::platform::SystemFileSystem());
    // The refusal is shown as text in place of a picture.
    if (!preview.Refusal.empty())
        return {{}, QString::fromStdString(preview.Refusal)};
    // The canvas is sized from the negative and starts transparent, so any part the pictures leave
    // uncovered shows the pane behind it.
    QImage both(int(preview.Negative.Width) * 2 + PreviewGap, int(preview.Negative.Height), QImage::Format_ARGB32);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawImage(0, 0, ToImage(preview.Negative));
    painter.drawImage(int(preview.Negative.Width) + PreviewGap, 0, ToImage(preview.Positive));
    return {both, {}};
}

// Any other picture Qt reads, scaled down.
QImage QtPreview(const QString& AFileName, const QSize& ABox) {
    QImageReader reader(AFileName);
    reader.setAutoTransform(true);
    const QSize fullSize = reader.size();
    // Scales while decoding when the reader supports it and the picture exceeds the box. Otherwise
    // the full decode is scaled smoothly below.
    if (fullSize.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize) &&
        (fullSize.width() > ABox.width() || fullSize.height() > ABox.height()))
        reader.setScaledSize(fullSize.scaled(ABox, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > ABox.width() || image.height() > ABox.height())
        image = image.scaled(ABox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Converted to a 32-bit format, with alpha kept only when the picture has an alpha channel.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QString NoPicture() {
    return QStringLiteral("Нет изображения");
}

} // namespace

// Runs on a worker thread. A folder or missing path gets the "no picture" text, names the TIFF
// check accepts go through the TIFF preview, and anything else goes through Qt's readers.
TPreviewContent LoadPreview(const QString& AFileName, const QSize& ABox) {
    if (!QFileInfo(AFileName).isFile())
        return {{}, NoPicture()};
    if (kvaderon::IsTiffFileName(ToPath(AFileName)))
        return NegativeAndPositive(AFileName, ABox);
    const QImage picture = QtPreview(AFileName, ABox);
    return {picture, picture.isNull() ? NoPicture() : QString()};
}

// The picture is made off the user-interface thread; a later choice replaces an earlier one
// still being made.
void AddPreviewPane(QFileDialog& ADialog) {
    // The pane is added only when the dialog uses a grid layout; otherwise the dialog is left
    // without one.
    auto* layout = qobject_cast<QGridLayout*>(ADialog.layout());
    if (layout == nullptr)
        return;
    auto* preview = new QLabel(&ADialog);
    preview->setObjectName(QStringLiteral("PreviewPane"));
    // Eight pixels more than the picture box for the frame.
    preview->setFixedSize(PreviewBox + QSize(8, 8));
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // Placed in a new column to the right, on row 1, aligned to the top.
    layout->addWidget(preview, 1, layout->columnCount(), 1, 1, Qt::AlignTop);
    preview->setWordWrap(true);
    // Parented to the pane, so it is destroyed with the dialog.
    auto* loading = new QFutureWatcher<TPreviewContent>(preview);
    QObject::connect(loading, &QFutureWatcher<TPreviewContent>::finished, preview, [preview, loading] {
        const TPreviewContent content = loading->result();
        if (content.Image.isNull())
            preview->setText(content.Text);
        else
            preview->setPixmap(QPixmap::fromImage(content.Image));
    });
    QObject::connect(&ADialog, &QFileDialog::currentChanged, preview, [preview, loading](const QString& APath) {
        preview->clear();
        // setFuture detaches the watcher from the earlier task, which still runs to its end, but
        // only the newest result reaches the pane.
        loading->setFuture(QtConcurrent::run(LoadPreview, APath, PreviewBox));
    });
}
