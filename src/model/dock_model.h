#pragma once

#include "core/aligned_timer.h"
#include "core/clock.h"
#include "core/notification_center.h"
#include "model/app_artwork.h"
#include "model/calendar_artwork.h"
#include "model/dock_badge_settings.h"
#include "model/dock_item.h"
#include "model/pin.h"
#include "model/pin_list.h"
#include "model/trash_state.h"
#include "platform/alerts.h"
#include "platform/appearance.h"
#include "platform/file_manager.h"
#include "platform/preference_domain.h"
#include "platform/process_info.h"
#include "platform/script_runner.h"
#include "platform/user_defaults.h"
#include "platform/workspace.h"

#include <QHash>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pilvo {

class DockPreferences;
class FolderAccessStore;
struct Platform;

/// The dock's item list: Finder, the pinned applications, the running applications that are not
/// pinned, the pinned folders and files and the Trash, in that order. Rebuilt on a timer, on
/// workspace notifications and after every change; `onChange` fires only when something a tile
/// shows changed. Main thread only.
class DockModel {
public:
    struct Dependencies {
        UserDefaults* defaults = nullptr;
        Workspace* workspace = nullptr;
        ProcessInfo* process = nullptr;
        std::function<TrashState()> trashStateProvider;
        std::function<bool()> alwaysEmptyTrashProvider;
        std::function<bool()> darkTrashProvider;
        /// The raw badge label an application publishes; unset: no application has one.
        std::function<std::optional<QString>(pid_t)> badgeLabelProvider;
        /// Per-bundle-identifier badge permissions; unset: every application may show badges.
        std::function<DockBadgeSettings::Permissions()> badgeSettingsProvider;
        /// Other applications' preferences: the system Dock's for the import, and an outside
        /// application's own icon choice. Null: nothing is read.
        PreferenceService* preferences = nullptr;
        /// Which variant of an application's chosen icon to draw; null draws the light one.
        AppearanceService* appearance = nullptr;
        /// A ready copy of the system Dock's preferences for the import; none reads the live domain.
        std::optional<QVariantMap> systemDockDomain;
        /// Remembered folder access for pinned folders; null remembers nothing.
        FolderAccessStore* folderAccess = nullptr;
        /// Where failures are reported; null only logs them.
        AlertService* alerts = nullptr;
        /// Runs the script that empties the Trash; null cannot empty it.
        ScriptRunner* scripts = nullptr;
        /// Copies and moves files dropped on folders; null cannot.
        FileManager* files = nullptr;
        /// Dates the copy of a stored pin list that cannot be read, and gives the live Calendar
        /// icon its date and time zone.
        const Clock* clock = &Clock::system();
        /// A folder's tile picture (its stack artwork), given the folder's path and the icon to show
        /// without one; used only with `folderAccess`. Unset: folders show their icons.
        std::function<ImageRef(const QString& folder, const ImageRef& fallback)> folderArtworkProvider;
    };

    /// The dependencies of the running program: its preferences and folder store on the machine's
    /// services. All three must outlive the model.
    /// The Trash state is the caller's to add.
    static Dependencies standardDependencies(const Platform& platform, DockPreferences& preferences,
                                             FolderAccessStore& folderAccess);

    explicit DockModel(Dependencies dependencies);
    ~DockModel();
    DockModel(const DockModel&) = delete;
    DockModel& operator=(const DockModel&) = delete;

    const std::vector<DockItem>& items() const { return items_; }

    /// Called by `refresh()` when the item snapshot changed.
    std::function<void()> onChange;

    /// Rebuilds `items()` and calls `onChange` when the snapshot changed.
    void refresh();

    /// Pins a local file at display position `index`, or at the end of its group without one.
    /// Finder, the user's Trash folder and the program's own bundle are not pinned; an item that
    /// is pinned already only moves, and only when an index is given.
    void pin(const QUrl& url, std::optional<int> index = std::nullopt);

    /// Moves an item to display position `index` within its group, pinning a running application.
    /// Finder and the Trash stay where they are.
    void move(const DockItem& item, int index);

    /// Unpins an item; Finder and the Trash stay.
    void remove(const DockItem& item);

    /// Replaces the pins with a fresh import of the system Dock's items.
    void restoreSystemPins();

    /// The item ids that the per-item caches (icons, titles, bundle identifiers, resolved paths)
    /// hold something for; after each refresh, no more than `items()` shows.
    QSet<QString> cachedItemIDs() const;

    /// Opens a folder, file or the Trash; brings a running application forward with all its
    /// windows (unhiding it first) and asks the workspace to open it, which launches it when it
    /// does not run. Failures are shown in an alert.
    void activate(const DockItem& item);

    /// Hands dropped `urls` to `item`: an application opens them, a folder receives a copy
    /// (`copyFiles`) or a move, the Trash takes the local files, a file only beeps.
    void open(const std::vector<QUrl>& urls, const DockItem& item, bool copyFiles);

    /// The model's part of the context menu of an application, a file or the Trash, titled with
    /// the item's title. Its items keep working only while the model exists.
    std::unique_ptr<QMenu> contextMenu(const DockItem& item);

    static inline const QString finderURL = QStringLiteral("/System/Library/CoreServices/Finder.app");
    static inline const QString finderID = PinList::finderID;
    static inline const QString trashID = PinList::trashID;
    static constexpr int refreshIntervalMilliseconds = 3000;
    static constexpr int plainIconPixels = 128;
    /// Plain icons a refresh reads on the main thread, about what one screen's dock shows; the
    /// workspace reads the others off the main thread, and their tiles show them once they are read.
    static constexpr int immediateIconReads = 32;
    /// Files handed to the workspace in one request, so that tiles fill in batch by batch.
    static constexpr int iconReadBatch = 64;
    /// How long icons that were read wait for others before a refresh shows them all.
    static constexpr int iconRefreshMilliseconds = 100;
    /// The icon theme's pictures of the Trash.
    static inline const QString emptyTrashIconName = QStringLiteral("user-trash");
    static inline const QString fullTrashIconName = QStringLiteral("user-trash-full");

private:
    struct ItemState {
        QString id;
        QString title;
        DockItem::Kind kind;
        bool pinned;
        std::optional<pid_t> processID;
        bool active;
        bool hidden;
        const QImage* icon;
        std::optional<QString> detail;
        std::optional<QString> badge;

        friend bool operator==(const ItemState&, const ItemState&) = default;
    };

    void workspaceChanged(const Notification& notification);
    void collectRunningApplications();
    std::vector<DockItem> buildItems();
    static std::vector<ItemState> snapshot(const std::vector<DockItem>& items);

    QString itemID(const QString& url);
    std::optional<QString> bundleIdentifier(const QString& url, const QString& id);
    /// None while the icon is being read off the main thread.
    std::optional<ImageRef> plainIcon(const QString& url, const QString& id);
    void readIconLater(const QString& url);
    void readDeferredIcons();
    void iconsRead(const QStringList& urls);
    QString title(const QString& url, const QString& id, const std::optional<QString>& given);
    DockItem makeItem(const QString& url, DockItem::Kind kind, bool pinned,
                      const std::optional<QString>& title);
    /// `iconPending`: the plain icon is still being read, and so is the bundle.
    void attachApplication(DockItem& item, bool iconPending);
    std::optional<QString> badge(const RunningApplication& application,
                                 const std::optional<QString>& bundleID) const;
    ImageRef calendarIcon();
    DockItem makeTrashItem();
    ImageRef trashImage(bool fullLook, bool dark);
    ImageRef trashCopy(const QString& key, const ImageRef& picture);
    void clearPathCaches();
    void retainItemCaches(const QSet<QString>& ids);

    void transferFiles(const std::vector<QUrl>& urls, const QString& folder, bool copying);
    void transferFile(const QString& source, const QString& folder, bool copying);
    void emptyTrash();
    void toggleHidden(pid_t processIdentifier);
    std::optional<RunningApplication> runningApplication(pid_t processIdentifier);
    /// A completion that presents its error under `action` while the model exists.
    Workspace::Completion presentingFailure(const QString& action);
    void present(const Error& error, const QString& action);
    int showAlert(const Alert& alert);
    /// Appends an item that runs `action` on the model while it exists.
    QAction* add(const QString& title, QMenu& menu, std::function<void(DockModel&)> action);
    /// `action` bound to this model weakly: it does nothing once the model is gone.
    std::function<void()> weakly(std::function<void(DockModel&)> action);
    void addOptions(QMenu& menu, const DockItem& item);
    void addShowInFinder(QMenu& menu, const DockItem& item);

    void loadPins();
    std::vector<Pin> systemPins();
    std::vector<Pin> sanitized(const std::vector<Pin>& pins);
    void insert(const Pin& pin, std::optional<int> displayedIndex);
    void persist();
    PinList::ItemID pathIDs();
    const Pin* pinWithID(const QString& id);
    std::optional<QString> ownBundleID();

    Dependencies dependencies_;
    std::vector<DockItem> items_;
    std::vector<Pin> pins_;
    QHash<QString, ImageRef> iconCache_;
    QHash<QString, ImageRef> trashIcons_;
    struct TrashCopy {
        ImageRef picture;
        ImageRef copy;
    };
    /// By Trash image key, at most one per look and appearance; kept when the caches are emptied.
    QHash<QString, TrashCopy> trashCopies_;
    int immediateIconsLeft_ = 0;
    /// Files whose icons this refresh found unread, for `readDeferredIcons`.
    QStringList iconsToRead_;
    QSet<QString> iconsBeingRead_;
    /// Files whose icons the workspace has read: the next refresh takes them at once.
    QSet<QString> iconsReady_;
    QTimer iconRefreshTimer_;
    QHash<QString, QString> pathIDCache_;
    QHash<QString, QString> bundleIDCache_;
    QSet<QString> bundleIDsRead_;
    QHash<QString, QString> titleCache_;
    QHash<QString, RunningApplication> runningByID_;
    QHash<QString, RunningApplication> runningByBundleID_;
    std::vector<QString> runningOrder_;
    std::vector<ItemState> lastState_;
    DockBadgeSettings::Permissions badgePermissions_;
    bool lastKnownTrashFull_ = false;
    AppArtwork appArtwork_;
    CalendarArtwork calendarArtwork_;
    std::vector<NotificationCenter::Observation> observations_;
    AlignedTimer refreshTimer_;
    std::shared_ptr<DockModel*> self_;
};

} // namespace pilvo
