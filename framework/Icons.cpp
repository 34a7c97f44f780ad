/*
 * Turns IconRefs into Qt icons and draws them into the current port. IconOf looks up the IconRef's
 * theme name in the icon theme. It falls back to the style's own pixmap for the six names in
 * kFallbacks, and to a generic file icon for the rest. It calls UseInstalledIconTheme first, whose
 * body runs once per process. PlotIconRef renders that icon to the rectangle's size at the
 * device's pixel ratio, in the disabled mode when disabled, darkened when selected, and centred.
 */
#include "framework/Icons.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QIcon>
#include <QStyle>

#include <array>

#include "framework/QuickDraw.h"

namespace {

struct Fallback {
    const char* themeName;
    QStyle::StandardPixmap standard;
};

constexpr std::array kFallbacks = {
    Fallback{"folder", QStyle::SP_DirIcon},
    Fallback{"drive-harddisk", QStyle::SP_DriveHDIcon},
    Fallback{"media-optical", QStyle::SP_DriveCDIcon},
    Fallback{"drive-removable-media", QStyle::SP_DriveFDIcon},
    Fallback{"network-server", QStyle::SP_DriveNetIcon},
    Fallback{"user-trash", QStyle::SP_TrashIcon},
};

} // namespace

void UseInstalledIconTheme()
{
    // The static's initialiser runs the setup once per process, and its value is never read. A
    // theme other than hicolor that is already set is left as it is.
    static const bool chosen = [] {
        // Without a desktop (a bare X server, the offscreen platform) Qt names no theme
        // and may not look in the system's icon folders; a common theme installed there
        // stands in.
        if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
            return true;
        QStringList folders = QIcon::themeSearchPaths();
        for (const QString& folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            // System icon folders are appended after Qt's own, skipping duplicates.
            if (!folders.contains(folder))
                folders.append(folder);
        }
        QIcon::setThemeSearchPaths(folders);
        // Adwaita is tried before breeze, each in every folder; when neither is there, the theme
        // stays as it was.
        for (const char* theme : {"Adwaita", "breeze"}) {
            for (const QString& folder : folders) {
                if (QDir(folder + QLatin1Char('/') + QLatin1String(theme)).exists()) {
                    QIcon::setThemeName(QLatin1String(theme));
                    return true;
                }
            }
        }
        return true;
    }();
    (void)chosen;
}

QIcon IconOf(IconRef icon)
{
    UseInstalledIconTheme();
    const std::string name = IconRefThemeName(icon);
    QIcon themed = QIcon::fromTheme(QString::fromStdString(name));
    if (!themed.isNull())
        return themed;
    for (const Fallback& fallback : kFallbacks) {
        if (name == fallback.themeName)
            return QApplication::style()->standardIcon(fallback.standard);
    }
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

OSErr PlotIconRef(const Rect* r, SInt16, SInt16 transform, UInt32, IconRef icon)
{
    GrafPort* port = GetPort();
    if (icon == nullptr || port == nullptr)
        return paramErr;
    const QRect area(r->left, r->top, r->right - r->left, r->bottom - r->top);
    const QIcon::Mode mode = (transform & kTransformDisabled) ? QIcon::Disabled : QIcon::Normal;
    QPixmap pixmap = IconOf(icon).pixmap(area.size(), port->Painter().device()->devicePixelRatioF(), mode);
    if (transform & kTransformSelected) {
        // Selected icons are drawn darkened.
        QPainter darken(&pixmap);
        darken.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // SourceAtop darkens only the pixels the icon covers, leaving transparency as it is.
        darken.fillRect(pixmap.rect(), QColor(0, 0, 0, 96));
    }
    const QSize shown = pixmap.deviceIndependentSize().toSize();
    // Centred: a 16×16 icon in a 32×32 area starts 8 points in from each edge.
    const QPoint topLeft(area.left() + (area.width() - shown.width()) / 2, area.top() + (area.height() - shown.height()) / 2);
    port->Painter().drawPixmap(topLeft, pixmap);
    return noErr;
}
