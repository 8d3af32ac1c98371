#pragma once

#include "core/clock.h"
#include "core/error.h"
#include "core/geometry.h"
#include "core/logger.h"
#include "core/notification_center.h"
#include "core/work_queue.h"
#include "platform/folder_watcher.h"
#include "platform/global_click_monitor.h"
#include "platform/panel_windows.h"
#include "stacks/local_event_monitor.h"
#include "stacks/stack_card.h"
#include "stacks/stack_entry.h"
#include "stacks/stack_settings.h"

#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QInputEvent;
class QWindow;
class QScrollArea;

namespace pilvo {

class AppearanceService;
class DirectoryReader;
class FolderAccessLease;
class FolderAccessStore;
class QuickLookPanel;
class ScreenService;
class StackArtwork;
class StackBubbleView;
class StackFanView;
class StackGridView;
class StackPanel;
class StackPreferences;
class StackThumbnailCache;
class Workspace;

/// The pop-up of one folder stack above its dock tile: reads the folder in the background, shows
/// its items as a fan, a grid or a menu, or a message, follows the keyboard, enters subfolders and
/// goes back, reloads when the folder's settings change or a drag out of it is cancelled, and closes
/// on Escape, on opening an item or on a click elsewhere. A controller is shown once; opening the
/// folder again takes a new one. Main thread only.
class StackController : public QObject {
public:
    struct Dependencies {
        Workspace* workspace = nullptr;
        FolderAccessStore* folderAccess = nullptr;
        StackPreferences* preferences = nullptr;
        /// The tile pictures brought up to date by each root load; null updates none.
        StackArtwork* artwork = nullptr;
        DirectoryReader* directories = nullptr;
        /// The cards' pictures; null draws icons only.
        StackThumbnailCache* thumbnails = nullptr;
        /// Null: one screen of 1440 × 900 points.
        ScreenService* screens = nullptr;
        const AppearanceService* appearance = nullptr;
        /// Where the stack settings' changes are posted.
        NotificationCenter* center = nullptr;
        const Clock* clock = &Clock::system();
        /// Where folders are read, off the main thread.
        WorkQueue* readQueue = nullptr;
        /// Puts files on the clipboard; null leaves "Copy" out of the cards' menus.
        std::function<void(const QStringList& paths)> copyFiles;
        /// Runs a card's file drag; the toolkit's drag when unset.
        std::function<Qt::DropAction(QWidget& source, QMimeData* data, const QPixmap& image)> runDrag;
        /// Presses in other programs close the stack; null: they do not.
        GlobalClickMonitor* globalClicks = nullptr;
        /// Changes of the shown folder reload it; null: it is not followed.
        FolderWatcher* folders = nullptr;
        /// The preview window shared by every stack; null: Space only selects.
        QuickLookPanel* preview = nullptr;
        /// Hands the stack's panel the keyboard; null: the toolkit's activation.
        PanelWindows* panels = nullptr;
    };

    /// A closed controller of the folder at `url`; nothing is read or shown yet.
    StackController(const QString& url, Dependencies dependencies);
    ~StackController() override;

    /// The stack's folder, standardised.
    const QString& rootURL() const { return rootURL_; }

    /// Run once, at the end of the first `close()`. It may delete the controller.
    std::function<void()> onClose;

    /// Opens the stack above `anchor` (the tile's frame in global coordinates, y down), whose dock
    /// window is `dockWindow`: shows "Loading…" and starts reading the folder.
    void show(const Rect& anchor, QWidget* dockWindow);

    /// Closes the stack for good; any further call does nothing.
    void close();

    /// Open, and its panel visible or its menu tracking.
    bool isVisible() const;

    // What the stack shows, for its dock and for tests.
    enum class Message { none, loading, empty, denied, failed };
    const QString& folder() const { return folder_; }
    const std::vector<QString>& history() const { return history_; }
    const std::vector<StackEntry>& entries() const { return entries_; }
    StackViewMode mode() const { return mode_; }
    std::optional<int> selected() const { return selected_; }
    bool showingEntries() const { return showingEntries_; }
    bool dismissed() const { return dismissed_; }
    /// The message shown, its text, and whether it offers "Grant Access…".
    const QString& messageText() const { return messageText_; }
    bool offersGrant() const { return offersGrant_; }
    StackGridView* grid() const;
    QScrollArea* gridScrollArea() const;
    StackFanView* fan() const;
    QMenu* trackingMenu() const { return trackingMenu_; }
    StackPanel* panel() const { return panel_.get(); }
    QWidget* dockWindow() const { return dockWindow_; }
    bool isDraggingFile() const { return draggingFile_; }
    /// The preview window shows this stack's selection.
    bool isPreviewing() const;

    /// Acts on a key pressed in the stack; true when it is consumed.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    /// Selects entry `index`; an index without an entry (or without a fan card) is ignored.
    void select(int index);
    /// Enters a folder or opens anything else and closes.
    void openEntry(int index);
    /// Back to the folder above; nothing at the root.
    void goBack();
    /// Shows the selection in the preview window (the first item without one), or hides it.
    void quickLook();
    /// A drag of a card's file began or ended.
    void dragStarted();
    void dragEnded(Qt::DropAction action);
    /// Reads the shown folder again, with "Loading…" or keeping the content meanwhile.
    void loadFolder(bool showLoading);
    /// Fills a list submenu the first time it opens.
    void menuNeedsUpdate(QMenu* menu);

    /// True for refusals to read: POSIX 1 and 13, the file layer's 257 and 513, or an underlying
    /// error that is one.
    static bool isPermissionError(const Error& error);

    static inline const QString loadingText = QStringLiteral("Loading…");
    static inline const QString emptyText = QStringLiteral("This folder is empty.");
    static inline const QString deniedText = QStringLiteral("Allow Pilvo to show this folder’s contents.");
    static inline const QString failedText = QStringLiteral("This folder could not be opened.");
    static constexpr int listLimit = 200;
    static constexpr int reloadDelayMilliseconds = 200;

private:
    struct Outcome;

    void installMonitors();
    void removeMonitors();
    bool localEvent(QWindow* window, const QInputEvent& event);
    bool keepsOpen(const QWindow* window) const;
    void endPreview();
    void apply(const Outcome& outcome);
    void render();
    void showMessage(const QString& text, bool permissionError, bool loading);
    void showLoadError(const Error& error, bool grantable);
    void folderChanged();
    void stopWatching();
    void watchDirectory(const QString& path);
    void moveSelection(int key, Qt::KeyboardModifiers modifiers);
    void scrollToCell(int index);
    void openItem(const QString& path);
    void dropPresentation();

    // The presentations (stack_presentations.cpp).
    void showFan();
    void showGrid();
    void showList();
    void populate(QMenu& menu, const std::vector<StackEntry>& entries, const QString& folder);
    StackBubbleView* bubble(Size size);
    void present(QWidget* view, Size size, std::optional<double> iconOffset);
    Rect visibleFrame() const;
    double availableHeight() const;
    StackCardServices cardServices();

    Dependencies deps_;
    Logger log_;
    QString rootURL_;
    QString folder_;
    std::vector<QString> history_;
    std::vector<StackEntry> entries_;
    StackSettings settings_;
    StackViewMode mode_ = StackViewMode::grid;
    std::optional<int> selected_;
    bool draggingFile_ = false;
    QPointer<StackGridView> grid_;
    QPointer<StackFanView> fan_;
    std::unique_ptr<LocalEventMonitor> localMonitor_;
    std::unique_ptr<GlobalClickObservation> globalMonitor_;
    std::unique_ptr<FolderWatch> directoryWatch_;
    bool previewing_ = false;
    NotificationCenter::Observation preferenceObserver_;
    Rect anchor_;
    QPointer<QWidget> dockWindow_;
    quint64 generation_ = 0;
    bool dismissed_ = true;
    bool isMenuTracking_ = false;
    QPointer<QMenu> trackingMenu_;
    QHash<QMenu*, QString> menuFolders_;
    QSet<QMenu*> loadedMenus_;
    QSet<QMenu*> activeSubmenus_;
    std::shared_ptr<FolderAccessLease> accessLease_;
    QTimer refreshTimer_;
    bool showingEntries_ = false;
    bool rememberedAccess_ = false;
    QString messageText_;
    bool offersGrant_ = false;
    std::unique_ptr<StackPanel> panel_;
};

} // namespace pilvo
