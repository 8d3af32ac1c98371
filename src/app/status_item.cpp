/*
 * Puts the program's menu behind a tray icon that is drawn in code. The constructor renders the
 * symbol at several sizes, hands the tray icon a plain pointer to the menu and shows it; later
 * clicks arrive through `activated`, which pops up that same menu.
 */
#include "app/status_item.h"

#include "core/logger.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace pilvo {

namespace {

// Each size is drawn on its own, so the tray can pick a sharp pixmap near its height instead of
// scaling one.
QIcon symbolIcon() {
    QIcon icon;
    for (const int pixels : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(StatusItem::symbol(pixels)));
    }
    return icon;
}

} // namespace

StatusItem::StatusItem(std::unique_ptr<QMenu> menu, const Logger& logger) : menu_(std::move(menu)) {
    trayIcon_.setIcon(symbolIcon());
    trayIcon_.setToolTip(QStringLiteral("Pilvo"));
    trayIcon_.setContextMenu(menu_.get());
    connect(&trayIcon_, &QSystemTrayIcon::activated, this, &StatusItem::activated);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        logger.info(QStringLiteral("No system tray: the status item shows when one appears."));
    }
    trayIcon_.show();
}

StatusItem::~StatusItem() {
    // The tray icon does not own the menu, so the pointer is cleared while both still exist.
    trayIcon_.setContextMenu(nullptr);
}

void StatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    // Only the primary click is handled here, as the context menu set above answers the secondary
    // one.
    if (reason == QSystemTrayIcon::Trigger && !menu_->isVisible()) {
        menu_->popup(QCursor::pos());
    }
}

// Light with a dark outline, so that it reads on light and dark trays alike.
QImage StatusItem::symbol(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show around the symbol.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 16-unit grid: at 32 pixels a unit is 2, so the screen starts at
    // (3, 5) and measures 26 by 22.
    const double unit = pixels / 16.0;
    const QRectF screen(1.5 * unit, 2.5 * unit, 13 * unit, 11 * unit);
    const QColor ink(40, 40, 44);
    painter.setPen(QPen(ink, 1.25 * unit));
    painter.setBrush(QColor(246, 246, 248));
    painter.drawRoundedRect(screen, 2 * unit, 2 * unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(4 * unit, 10 * unit, 8 * unit, 1.75 * unit), 0.8 * unit, 0.8 * unit);
    return image;
}

} // namespace pilvo
