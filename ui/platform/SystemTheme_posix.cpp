/*
 * Tells whether the desktop prefers a dark look by asking gsettings for GNOME's color-scheme; when
 * the command fails, times out or gives another value, the application palette decides.
 */
#include "ui/platform/SystemTheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QProcess>

namespace {

constexpr int GsettingsTimeoutMs = 2000;

} // namespace

bool SystemPrefersDarkTheme() {
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                                  QStringLiteral("color-scheme")});
    if (gsettings.waitForFinished(GsettingsTimeoutMs) && gsettings.exitCode() == 0) {
        // gsettings prints the value in single quotes with a line end, hence the trimming and the
        // quoted comparisons.
        const QByteArray scheme = gsettings.readAllStandardOutput().trimmed();
        if (scheme == "'prefer-dark'")
            return true;
        if (scheme == "'prefer-light'" || scheme == "'default'")
            return false;
    }
    const QPalette palette = QGuiApplication::palette();
    // A window darker than its text means dark.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}
