// TElidedLabel: lines too wide for the label are shortened when drawn, never in the text itself.
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget* AParent) : QLabel(AParent) {}

// Each line is elided on its own, in the middle, to the contents width, so a long path keeps its
// beginning and its file name.
QString TElidedLabel::DisplayedText() const {
    const int width = contentsRect().width();
    QStringList lines = text().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = fontMetrics().elidedText(line, Qt::ElideMiddle, width);
    return lines.join(QLatin1Char('\n'));
}

void TElidedLabel::paintEvent(QPaintEvent* AEvent) {
    const QString displayed = DisplayedText();
    // When nothing was shortened, QLabel paints as usual. Otherwise the frame and the shortened
    // text are drawn here with the label's alignment, palette and enabled state.
    if (displayed == text()) {
        QLabel::paintEvent(AEvent);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), displayed,
                          foregroundRole());
}
