#pragma once

#include "core/notification_center.h"
#include "model/dock_item.h"
#include "model/trash_state.h"
#include "platform/process_info.h"
#include "platform/user_defaults.h"
#include "platform/workspace.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace pilvo {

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
        /// Today's Calendar icon; unset or null when it cannot be drawn.
        std::function<ImageRef()> calendarIconProvider;
    };

    /// The dependencies of the running program: the shared preferences and platform services.
    static Dependencies standardDependencies();

    explicit DockModel(Dependencies dependencies);
    ~DockModel();
    DockModel(const DockModel&) = delete;
    DockModel& operator=(const DockModel&) = delete;

    const std::vector<DockItem>& items() const { return items_; }

    /// Called by `refresh()` when the item snapshot changed.
    std::function<void()> onChange;

    /// Rebuilds `items()` and calls `onChange` when the snapshot changed.
    void refresh();

    static inline const QString finderURL = QStringLiteral("/System/Library/CoreServices/Finder.app");
    static inline const QString finderID = QStringLiteral("com.apple.finder");
    static inline const QString trashID = QStringLiteral("pilvo.trash");
    static constexpr int refreshIntervalMilliseconds = 3000;
    static constexpr int plainIconPixels = 128;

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

    struct Pin {
        QString path;
        DockItem::Kind kind;
        std::optional<QString> title;
    };

    void workspaceChanged(const Notification& notification);
    void collectRunningApplications();
    std::vector<DockItem> buildItems();
    static std::vector<ItemState> snapshot(const std::vector<DockItem>& items);

    QString itemID(const QString& url);
    std::optional<QString> bundleIdentifier(const QString& url, const QString& id);
    ImageRef plainIcon(const QString& url, const QString& id);
    QString title(const QString& url, const QString& id, const std::optional<QString>& given);
    DockItem makeItem(const QString& url, DockItem::Kind kind, bool pinned, const std::optional<QString>& title);
    void attachApplication(DockItem& item);
    DockItem makeTrashItem();
    ImageRef trashImage(bool fullLook, bool dark);
    void clearPathCaches();

    Dependencies dependencies_;
    std::vector<DockItem> items_;
    std::vector<Pin> pins_;
    QHash<QString, ImageRef> iconCache_;
    QHash<QString, QString> pathIDCache_;
    QHash<QString, QString> bundleIDCache_;
    QSet<QString> bundleIDsRead_;
    QHash<QString, QString> titleCache_;
    QHash<QString, RunningApplication> runningByID_;
    QHash<QString, RunningApplication> runningByBundleID_;
    std::vector<QString> runningOrder_;
    std::vector<ItemState> lastState_;
    bool lastKnownTrashFull_ = false;
    std::vector<NotificationCenter::Observation> observations_;
    QTimer refreshTimer_;
};

} // namespace pilvo
