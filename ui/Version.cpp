// The version text of the window caption, from the version compiled in.
#include "ui/Version.h"

#include "core/text/VersionText.h"

QString GetVersionText() {
    return QString::fromStdString(kvaderon::FormatVersionText(KVADERON_VERSION));
}
