#pragma once

#include "core/error.h"
#include "core/geometry.h"
#include "platform/image.h"
#include "stacks/stack_entry.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;
class QPainter;
class QWidget;

namespace pilvo {

class FolderAccessLease;
class FolderAccessStore;
class StackThumbnailCache;
class Workspace;

/// What the cards of a stack reach to carry out what they do themselves: reveal, copy, drag.
struct StackCardServices {
    Workspace* workspace = nullptr;
    /// Remembered folders a dragged file is handed out through; null hands out plain paths.
    FolderAccessStore* folderAccess = nullptr;
    /// The cards' pictures; null draws the fallback icons only.
    StackThumbnailCache* thumbnails = nullptr;
    /// Puts the files at the paths on the clipboard; null leaves "Copy" out of the menu.
    std::function<void(const QStringList& paths)> copyFiles;
    /// Runs a file drag from `source` to its end and answers the drop's action; the toolkit's drag
    /// when unset.
    std::function<Qt::DropAction(QWidget& source, QMimeData* data, const QPixmap& image)> runDrag;
    /// Tells the user why a drag could not begin; logged when unset.
    std::function<void(const Error& error)> presentError;
};

/// One item of a stack as a card: its picture and name in the grid style or the fan style, its
/// selection, and what a press, a click, a drag and its context menu do. The widget that shows the
/// card feeds it the pointer in the card's own coordinates (y down) and paints it. Main thread only.
class StackCard : public QObject {
public:
    /// Asks the thumbnail cache for the entry's picture; `onChanged` then repaints.
    StackCard(StackEntry entry, const StackCardServices& services);
    ~StackCard() override;

    const StackEntry& entry() const { return entry_; }

    bool selected() const { return selected_; }
    /// Repaints when the value changes.
    void setSelected(bool selected);

    /// Fan style, with the label pill left of the icon or not.
    void setFanStyle(bool labelOnLeft);
    bool isFan() const { return fan_; }
    bool labelOnLeft() const { return labelOnLeft_; }

    const ImageRef& preview() const { return preview_; }

    std::function<void()> onSelect;
    std::function<void()> onOpen;
    std::function<void()> onDragStarted;
    std::function<void(Qt::DropAction)> onDragEnded;
    std::function<void()> onPreview;
    /// The card must be drawn again.
    std::function<void()> onChanged;

    /// The pointer entered the card: it asks to be selected.
    void hover();
    void press(Point point);
    /// Starts the file drag from `source` once the press moved 5 points or more.
    void move(Point point, QWidget& source);
    /// A release at `point`, `inside` the card: opens, or reveals the file with Control held.
    void release(Point point, bool inside, Qt::KeyboardModifiers modifiers);
    bool isDragging() const { return dragging_; }

    /// Selects the card, then builds its menu, a pop-up of `parent`: "Open", "Quick Look", "Show
    /// in Finder", "Copy".
    std::unique_ptr<QMenu> contextMenu(QWidget* parent);
    /// Shows the card's menu at `globalPosition` and returns once it has closed.
    void popUpMenu(QWidget* parent, QPoint globalPosition);

    /// The accessibility press: answers at once and opens on a later turn of the event loop, when
    /// the card still exists then.
    void pressLater();

    /// Draws the card filling `size` with its top left at the painter's origin.
    void paint(QPainter& painter, Size size) const;

    /// The accessibility help text: "Open folder in stack" for a plain folder, else "Open file".
    QString accessibilityHelp() const;

    static constexpr double dragDistance = 5;

private:
    void beginDrag(Point point, QWidget& source);
    void reveal() const;
    QPixmap dragImage() const;

    StackEntry entry_;
    StackCardServices services_;
    bool selected_ = false;
    bool fan_ = false;
    bool labelOnLeft_ = true;
    std::optional<Point> mouseDownPoint_;
    bool dragging_ = false;
    std::shared_ptr<FolderAccessLease> dragLease_;
    ImageRef preview_;
};

} // namespace pilvo
