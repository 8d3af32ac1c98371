#pragma once

#include "core/work_queue.h"
#include "stacks/preview/quick_look_content.h"
#include "stacks/stack_entry.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QStackedLayout;

namespace pilvo {

class Workspace;

/// The preview window of a stack's selected item ("Quick Look"): an image file at its size, fitted
/// into the screen; a text file as text; anything else as its icon with its name and kind. A
/// window of its own with a title bar, kept above the window it previews for. It shows the item's
/// icon, name and kind at once and its contents as soon as they are read, off the main thread.
class QuickLookPanel final : public QWidget {
public:
    /// Icons come from `workspace`; files are read on `reader`.
    QuickLookPanel(Workspace& workspace, std::shared_ptr<WorkQueue> reader);
    ~QuickLookPanel() override;

    /// Shows `entry`, centred on the screen of `owner` and above it (none: the primary screen),
    /// and takes the keyboard. When the window shows already, it shows `entry` instead, as when
    /// the selection moves.
    void preview(const StackEntry& entry, QWindow* owner);

    /// Hides the window; `onDismissed` is not called.
    void dismiss();

    /// The path shown; none while the window is hidden.
    std::optional<QString> previewPath() const;

    /// What the window shows now: the icon until the contents have been read.
    QuickLookContent::Kind shownKind() const { return shownKind_; }

    /// Keys other than Space and Escape go here while the window has the keyboard (the stack moves
    /// its selection with the arrows); true when the key was used.
    std::function<bool(const QKeyEvent& event)> onKey;

    /// Called after Space, Escape or the window's close button hid the window, so that the stack
    /// takes the keyboard back.
    std::function<void()> onDismissed;

    /// The window's size for the icon and for text, before it is fitted into the screen.
    static constexpr QSize iconWindowSize{360, 280};
    static constexpr QSize textWindowSize{720, 800};
    /// The share of the screen's free area that the window may fill at most.
    static constexpr double screenShare = 0.9;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showIcon(const StackEntry& entry);
    void showContent(const QuickLookContent& content);
    void place(const QSize& size);
    QRect freeArea() const;
    QSize fit() const;
    void endByUser();

    Workspace& workspace_;
    std::shared_ptr<WorkQueue> reader_;
    std::optional<StackEntry> entry_;
    std::uint64_t generation_ = 0;
    QuickLookContent::Kind shownKind_ = QuickLookContent::Kind::icon;
    QStackedLayout* pages_;
    QWidget* iconPage_;
    QLabel* icon_;
    QLabel* name_;
    QLabel* kind_;
    QLabel* image_;
    QWidget* textPage_;
    QPlainTextEdit* text_;
    QLabel* truncation_;
};

} // namespace pilvo
