/*
 * Turns a stack entry into a card that a widget paints and feeds with pointer events. press stores
 * the start point, move hands over to beginDrag once the pointer has gone far enough, and release
 * opens or reveals the file only when no drag began; the three share mouseDownPoint_ and
 * dragging_. The picture arrives through the thumbnail callback and serves both paint and
 * dragImage, which have different substitutes while it is missing. The card can be destroyed while
 * a thumbnail, a drag or a menu is still pending, so that code checks a QPointer before it touches
 * the card again.
 */
#include "stacks/stack_card.h"

#include "core/logger.h"
#include "model/action_menu_item.h"
#include "model/folder_access_lease.h"
#include "model/folder_access_store.h"
#include "platform/workspace.h"
#include "stacks/stack_thumbnail_cache.h"

#include <QDrag>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

const Logger& dragLog() {
    static const Logger logger(programSubsystem, QStringLiteral("StackDrag"));
    return logger;
}

constexpr double iconSide = 72;
constexpr double fanIconSide = 68;
constexpr double labelPointSize = 12;
constexpr int dragImageSide = 72;

struct CardGeometry {
    QRectF icon;
    QRectF label;
    std::optional<QRectF> pill;
};

// Lays the card out for width w, with the pill set only in fan style. For w = 300 and the label on
// the left, the pill spans x 4 to 216 and the icon 228 to 296; with the label on the right, the
// icon spans 4 to 72 and the pill 83 to 295.
CardGeometry geometry(bool fan, bool labelOnLeft, double w) {
    if (!fan) {
        return {QRectF((w - iconSide) / 2, 6, iconSide, iconSide), QRectF(4, 83, w - 8, 33), std::nullopt};
    }
    const QRectF pill(labelOnLeft ? 4 : 83, 22, w - 88, 25);
    return {QRectF(labelOnLeft ? w - iconSide : 4, 1, fanIconSide, fanIconSide),
            pill.adjusted(10, 4, -10, -4), pill};
}

// Gives a null image when the icon theme has no matching icon; paint then draws the label alone.
QImage fallbackIcon(const StackEntry& entry) {
    const QIcon icon =
        QIcon::fromTheme(entry.isDirectory ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    return icon.isNull() ? QImage() : icon.pixmap(144, 144).toImage();
}

QRectF fitted(const QSizeF& image, const QRectF& rect) {
    // The smaller ratio keeps the whole image inside the rectangle: 144 x 72 in a 72-point square
    // gives 0.5, so 72 x 36, centred. Smaller images are enlarged. The lower bound of 1 prevents a
    // division by zero for an empty image.
    const double s =
        std::min(rect.width() / std::max(image.width(), 1.0), rect.height() / std::max(image.height(), 1.0));
    const QSizeF size(image.width() * s, image.height() * s);
    return QRectF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void drawIcon(QPainter& painter, const QImage& image, const QRectF& rect) {
    const QRectF target = fitted(QSizeF(image.size()) / image.devicePixelRatio(), rect);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A soft dark copy one point lower stands in for the shadow.
    QImage shadow = image;
    QPainter tint(&shadow);
    // SourceIn keeps the picture's own transparency and replaces its colours with black, so the
    // shadow has the icon's shape. Painting detaches the copy, which leaves the shared source
    // image unchanged.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shadow.rect(), QColor(0, 0, 0, 140));
    tint.end();
    painter.drawImage(target.translated(0, 1), shadow);
    painter.drawImage(target, image);
    painter.restore();
}

// Word-wrapped lines that fit the rectangle, the last one shortened with an ellipsis when the text
// goes on; or one line shortened in the middle.
void drawLabel(QPainter& painter, const QString& text, const QRectF& rect, bool wrap) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(labelPointSize);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    QStringList lines;
    if (!wrap) {
        lines << metrics.elidedText(text, Qt::ElideMiddle, rect.width());
    } else {
        QTextLayout layout(text, font);
        layout.setTextOption(QTextOption(Qt::AlignHCenter));
        layout.beginLayout();
        // A 33-point label with a line spacing of 15 holds two lines. At least one is kept even
        // when the font is taller than the rectangle.
        const int fitting = std::max(static_cast<int>(rect.height() / metrics.lineSpacing()), 1);
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            // The last line that fits takes all the remaining text instead of its wrapped part, so
            // elidedText adds an ellipsis exactly when that text is too wide.
            if (lines.size() + 1 == fitting) {
                lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
                break;
            }
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    double y = rect.top() + (wrap ? 0 : (rect.height() - metrics.height()) / 2);
    for (const QString& line : lines) {
        const QRectF lineRect(rect.left(), y, rect.width(), metrics.height());
        painter.setPen(QColor(0, 0, 0, 200));
        painter.drawText(lineRect.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, line);
        painter.setPen(Qt::white);
        painter.drawText(lineRect, Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.lineSpacing();
    }
}

} // namespace

StackCard::StackCard(StackEntry entry, const StackCardServices& services)
    : entry_(std::move(entry)), services_(services) {
    if (services_.thumbnails != nullptr) {
        // The callback may run after the card is gone, hence the guarded pointer. If it runs
        // during this constructor, onChanged is still unset and the picture is just stored.
        services_.thumbnails->image(entry_, [self = QPointer(this)](const ImageRef& image) {
            if (self) {
                self->preview_ = image;
                if (self->onChanged) {
                    self->onChanged();
                }
            }
        });
    }
}

StackCard::~StackCard() = default;

void StackCard::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        if (onChanged) {
            onChanged();
        }
    }
}

// Unlike setSelected, this does not call onChanged, so a caller that switches the style of a
// visible card has to repaint it.
void StackCard::setFanStyle(bool labelOnLeft) {
    fan_ = true;
    labelOnLeft_ = labelOnLeft;
}

void StackCard::hover() {
    if (onSelect) {
        onSelect();
    }
}

void StackCard::press(Point point) {
    dragLog().debug(QStringLiteral("File mouse down"));
    // dragging_ stays true after a drag has ended, so that a release arriving late is not taken
    // for a click; only the next press clears it.
    dragging_ = false;
    mouseDownPoint_ = point;
    hover();
}

void StackCard::move(Point point, QWidget& source) {
    if (dragging_ || !mouseDownPoint_) {
        return;
    }
    // Measured in a straight line from the press: from (10, 10), a move to (13, 14) is exactly 5
    // and starts the drag, while (13, 13) is about 4.2 and does not.
    if (std::hypot(point.x - mouseDownPoint_->x, point.y - mouseDownPoint_->y) >= dragDistance) {
        beginDrag(point, source);
    }
}

void StackCard::release(Point, bool inside, Qt::KeyboardModifiers modifiers) {
    const bool pressed = mouseDownPoint_.has_value();
    // Cleared before the checks, so one press leads to one click at most, and a release without a
    // press does nothing.
    mouseDownPoint_.reset();
    if (dragging_ || !pressed || !inside) {
        return;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        reveal();
    } else if (onOpen) {
        onOpen();
    }
}

void StackCard::beginDrag(Point, QWidget& source) {
    dragLog().debug(QStringLiteral("Beginning file drag"));
    std::shared_ptr<FolderAccessLease> lease;
    try {
        // The lease is taken before any drag state is set, so a refusal leaves dragging_ false.
        // Forgetting the press in the handler stops further moves from trying again and keeps the
        // release from opening the file.
        lease = services_.folderAccess != nullptr ? services_.folderAccess->lease(entry_.url) : nullptr;
    } catch (const Error& error) {
        mouseDownPoint_.reset();
        if (services_.presentError) {
            services_.presentError(error);
        } else {
            dragLog().error(QStringLiteral("File drag refused: %1").arg(error.message()));
        }
        return;
    }
    // Without a store, or when it gives no lease, one is made from the plain path, so the code
    // below can rely on a lease. The member holds it while the drag runs.
    dragLease_ = lease ? lease : std::make_shared<FolderAccessLease>(entry_.url);
    dragging_ = true;
    mouseDownPoint_.reset();
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(dragLease_->url())});
    const QPointer<StackCard> self(this);
    if (onDragStarted) {
        onDragStarted();
    }
    Qt::DropAction action = Qt::IgnoreAction;
    if (services_.runDrag) {
        action = services_.runDrag(source, data, dragImage());
    } else {
        auto* drag = new QDrag(&source);
        drag->setMimeData(data);
        drag->setPixmap(dragImage());
        drag->setHotSpot(QPoint(dragImageSide / 2, dragImageSide / 2));
        // exec returns only when the drag is over and processes events meanwhile, which may delete
        // the card; self is therefore checked before any member is used again. Copy is the default
        // among the three actions offered.
        action = drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, Qt::CopyAction);
    }
    if (!self) {
        return;
    }
    dragLog().info(
        QStringLiteral("File drag ended with operation %1").arg(static_cast<unsigned long>(action)));
    dragLease_.reset();
    if (onDragEnded) {
        onDragEnded(action);
    }
}

QPixmap StackCard::dragImage() const {
    QImage image = preview_ ? *preview_ : QImage();
    // Falls back to the file's workspace icon, requested at 144 for a 72-pixel result. If that is
    // missing too, the drag gets an empty pixmap.
    if (image.isNull() && services_.workspace != nullptr) {
        if (const ImageRef icon = services_.workspace->iconForFile(entry_.url, dragImageSide * 2)) {
            image = *icon;
        }
    }
    if (image.isNull()) {
        return QPixmap();
    }
    return QPixmap::fromImage(
        image.scaled(dragImageSide, dragImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void StackCard::reveal() const {
    if (services_.workspace != nullptr) {
        services_.workspace->activateFileViewerSelecting(entry_.url);
    }
}

std::unique_ptr<QMenu> StackCard::contextMenu(QWidget* parent) {
    hover();
    auto menu = std::make_unique<QMenu>(parent);
    const QPointer<StackCard> self(this);
    // Each action goes through the guarded pointer, so choosing an item after the card has been
    // destroyed does nothing. The card's callbacks are looked up when the item is chosen, not when
    // the menu is built.
    const auto add = [&menu, self](const QString& title, std::function<void(StackCard&)> action) {
        menu->addAction(new ActionMenuItem(
            title, QString(),
            [self, action = std::move(action)] {
                if (self) {
                    action(*self);
                }
            },
            menu.get()));
    };
    add(QStringLiteral("Open"), [](StackCard& card) {
        if (card.onOpen) {
            card.onOpen();
        }
    });
    add(QStringLiteral("Quick Look"), [](StackCard& card) {
        if (card.onPreview) {
            card.onPreview();
        }
    });
    add(QStringLiteral("Show in Finder"), [](StackCard& card) { card.reveal(); });
    if (services_.copyFiles) {
        add(QStringLiteral("Copy"), [](StackCard& card) { card.services_.copyFiles({card.entry_.url}); });
    }
    return menu;
}

void StackCard::popUpMenu(QWidget* parent, QPoint globalPosition) {
    // The temporary owns the menu until exec returns. No member is used after that, so an action
    // may destroy the card.
    contextMenu(parent)->exec(globalPosition);
}

void StackCard::pressLater() {
    // Passing the card as context makes Qt drop the call if the card is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (onOpen) {
            onOpen();
        }
    });
}

void StackCard::paint(QPainter& painter, Size size) const {
    const double w = size.width;
    const CardGeometry g = geometry(fan_, labelOnLeft_, w);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Selection shows as a translucent plate behind the whole card in the grid, but as the
    // highlight colour of the pill in a fan.
    if (!fan_ && selected_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(3, 2, w - 6, size.height - 4), 7, 7);
        painter.fillPath(path, QColor(255, 255, 255, 46));
    }
    if (g.pill) {
        QPainterPath path;
        path.addRoundedRect(*g.pill, 12, 12);
        painter.fillPath(path, selected_ ? QGuiApplication::palette().color(QPalette::Highlight)
                                         : QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.83f));
    }
    const QImage image = preview_ ? *preview_ : fallbackIcon(entry_);
    if (!image.isNull()) {
        drawIcon(painter, image, g.icon);
    }
    // Grid labels wrap over the lines that fit; fan labels stay on one line and lose their middle,
    // which keeps the end of a file name visible.
    drawLabel(painter, entry_.title, g.label, !fan_);
    painter.restore();
}

QString StackCard::accessibilityHelp() const {
    // A package is a directory on disk but is described as a file here.
    return entry_.isDirectory && !entry_.isPackage ? QStringLiteral("Open folder in stack")
                                                   : QStringLiteral("Open file");
}

} // namespace pilvo
