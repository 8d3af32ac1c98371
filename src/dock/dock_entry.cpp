/*
 * Turns a model item or a minimised window into one dock row. The factories settle the key and the
 * icon and hand them, with the value itself, to the private constructor; the item factory without
 * an icon goes through the one that takes it. The accessors then only look at which alternative
 * the variant holds, and `separatorIndex` reads a finished list of rows.
 */
#include "dock/dock_entry.h"

#include "model/dock_artwork.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace pilvo {

namespace {

constexpr int genericIconPixels = 256;

// The theme's executable icon, else a plain rounded card, so a window tile never shows nothing.
QImage drawGenericApplicationIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!themed.isNull()) {
        QImage image = themed.pixmap(genericIconPixels, genericIconPixels).toImage();
        // A theme icon that is not null can still yield an empty pixmap; the card below covers
        // that case too.
        if (!image.isNull()) {
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    QImage image(genericIconPixels, genericIconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    const double inset = genericIconPixels * 0.1;
    // At 256 pixels the inset is 25.6, which leaves a card 204.8 wide with corners of radius
    // 46.08.
    card.addRoundedRect(QRectF(inset, inset, genericIconPixels - 2 * inset, genericIconPixels - 2 * inset),
                        genericIconPixels * 0.18, genericIconPixels * 0.18);
    painter.fillPath(card, QColor(128, 136, 148));
    return image;
}

const ImageRef& genericApplicationIcon() {
    // Drawn on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const ImageRef icon = makeImageRef(drawGenericApplicationIcon());
    return icon;
}

} // namespace

DockEntry::DockEntry(std::variant<DockItem, DockWindow> value, QString key, ImageRef icon)
    : value_(std::move(value)), key_(std::move(key)), icon_(std::move(icon)) {}

DockEntry DockEntry::item(DockItem item) {
    ImageRef icon = DockArtwork::image(item.icon, item.id);
    return DockEntry::item(std::move(item), std::move(icon));
}

DockEntry DockEntry::item(DockItem item, ImageRef icon) {
    // Copied before the call: arguments are evaluated in no fixed order, so reading `item.id`
    // beside the move could find it emptied.
    QString key = item.id;
    return DockEntry(std::move(item), std::move(key), std::move(icon));
}

DockEntry DockEntry::window(DockWindow window, ImageRef applicationIcon) {
    QString key = windowKeyPrefix + window.id;
    return DockEntry(std::move(window), std::move(key),
                     applicationIcon ? std::move(applicationIcon) : genericApplicationIcon());
}

const QString& DockEntry::title() const {
    if (const DockItem* entry = item()) {
        return entry->title;
    }
    // Without an item the variant holds a window, so the pointer is not null here.
    return window()->title;
}

bool DockEntry::isApplication() const {
    const DockItem* entry = item();
    return entry != nullptr && entry->kind == DockItem::Kind::application;
}

bool DockEntry::isRunning() const {
    const DockItem* entry = item();
    return entry != nullptr && entry->runningApplication.has_value();
}

std::optional<int> separatorIndex(const std::vector<DockEntry>& entries) {
    // Starts at 1 because each row is compared with the one before it. Application, application,
    // window gives 2.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!entries[i].isApplication() && entries[i - 1].isApplication()) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

} // namespace pilvo
