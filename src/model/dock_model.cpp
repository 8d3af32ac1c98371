/*
 * Builds the dock's list of items from the pins, the running applications and the Trash, and calls
 * `onChange` only when the list looks different from before. Workspace notifications, a repeating
 * timer and finished icon reads all end in `refresh`, which collects the running applications,
 * makes the items, starts the icon reads that were put off and trims the caches to the ids in the
 * list. Nearly all per-item caches are keyed by the id that `itemID` derives from a path.
 */
#include "model/dock_model.h"

#include "core/main_thread.h"
#include "model/dock_artwork.h"
#include "model/dock_badge.h"
#include "model/dock_preferences.h"
#include "model/folder_access_store.h"
#include "platform/bundle.h"
#include "platform/file_system.h"
#include "platform/platform.h"

#include <QDir>
#include <cassert>

namespace pilvo {

namespace {

const QStringList& observedNotifications() {
    static const QStringList names{
        Workspace::didLaunchApplication,
        Workspace::didTerminateApplication,
        Workspace::didActivateApplication,
        Workspace::didHideApplication,
        Workspace::didUnhideApplication,
        Workspace::didWake,
        Workspace::didMount,
        Workspace::didUnmount,
    };
    return names;
}

// The first application seen under a key wins, unless a later one is the active one.
void storeRunning(QHash<QString, RunningApplication>& table, const QString& key,
                  const RunningApplication& application) {
    const auto existing = table.constFind(key);
    if (existing == table.constEnd() || application.isActive) {
        table.insert(key, application);
    }
}

QString withoutAppExtension(const QString& title) {
    // The four characters of the extension go in whatever case they are written, so "Notes.APP"
    // becomes "Notes".
    return title.endsWith(QStringLiteral(".app"), Qt::CaseInsensitive) ? title.chopped(4) : title;
}

QString trashDetail(bool alwaysEmpty, TrashState state) {
    if (alwaysEmpty) {
        return QStringLiteral("Always-empty appearance. Click to open Trash. Files remain in the Trash.");
    }
    switch (state) {
    case TrashState::full:
        return QStringLiteral("Trash contains items. Click to open Trash.");
    case TrashState::empty:
        return QStringLiteral("Trash is empty. Click to open Trash.");
    case TrashState::unknown:
        break;
    }
    return QStringLiteral("Trash status is unavailable. Click to open Trash.");
}

ImageRef readImage(const QString& path) {
    QImage image(path);
    // An unreadable file gives a null reference instead of an empty image, so that `trashImage`
    // can go on to its next source.
    return image.isNull() ? nullptr : makeImageRef(std::move(image));
}

} // namespace

DockModel::Dependencies DockModel::standardDependencies(const Platform& platform,
                                                        DockPreferences& preferences,
                                                        FolderAccessStore& folderAccess) {
    Dependencies dependencies;
    // The raw pointers and the captured `preferences` reference own nothing: the objects behind
    // them must live as long as the model uses these dependencies.
    dependencies.defaults = &preferences.defaults();
    dependencies.workspace = platform.workspace.get();
    dependencies.process = platform.process.get();
    // The settings are read at each call, not copied here, so a changed setting takes effect at
    // the next refresh.
    dependencies.alwaysEmptyTrashProvider = [&preferences] {
        return preferences.defaults().boolValue(PreferenceKey::alwaysEmptyTrashIcon);
    };
    dependencies.darkTrashProvider = [&preferences, appearance = platform.appearance] {
        return isDark(preferences.dockAppearance(), appearance->effectiveAppearance());
    };
    dependencies.preferences = platform.preferences.get();
    dependencies.appearance = platform.appearance.get();
    dependencies.folderAccess = &folderAccess;
    dependencies.alerts = platform.alerts.get();
    dependencies.scripts = platform.scripts.get();
    dependencies.files = platform.files.get();
    dependencies.badgeSettingsProvider = [preferenceService = platform.preferences] {
        return DockBadgeSettings::read(*preferenceService);
    };
    // Without a label source no provider is set here; `badge` takes an empty provider to mean that
    // no item has a badge.
    if (const std::shared_ptr<BadgeLabelSource> labels = platform.badgeLabels) {
        dependencies.badgeLabelProvider = [labels](pid_t pid) { return labels->label(pid); };
    }
    return dependencies;
}

DockModel::DockModel(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      appArtwork_(dependencies_.preferences, dependencies_.appearance),
      // The tile sits on the dock, so it follows the dock's appearance.
      calendarArtwork_([this] {
          if (!dependencies_.darkTrashProvider) {
              return QString();
          }
          return dependencies_.darkTrashProvider() ? CalendarArtwork::darkAppearance
                                                   : CalendarArtwork::lightAppearance;
      }),
      refreshTimer_([this] {
          assert(isMainThread());
          refresh();
      }),
      self_(std::make_shared<DockModel*>(this)) {
    // These three are used without a null check later on, while the function members are tested
    // before they are called.
    assert(dependencies_.defaults && dependencies_.workspace && dependencies_.process);
    // The pins have to be in place before the first `refresh` below, which builds the list from
    // them and records it as the state that later passes are compared with.
    loadPins();
    NotificationCenter& center = dependencies_.workspace->notificationCenter();
    for (const QString& name : observedNotifications()) {
        observations_.push_back(center.observe(
            name, [this](const Notification& notification) { workspaceChanged(notification); }));
    }
    iconRefreshTimer_.setSingleShot(true);
    iconRefreshTimer_.setInterval(iconRefreshMilliseconds);
    // The timer is a member of the model, so this connection ends with it and the lambda cannot
    // run on a destroyed model.
    QObject::connect(&iconRefreshTimer_, &QTimer::timeout, [this] { refresh(); });
    refresh();
    refreshTimer_.start(std::chrono::milliseconds(refreshIntervalMilliseconds));
}

DockModel::~DockModel() = default;

void DockModel::workspaceChanged(const Notification& notification) {
    if (notification.name == Workspace::didMount || notification.name == Workspace::didUnmount) {
        // A volume that comes or goes can change what a path resolves to, so ids, bundle
        // identifiers and titles are worked out again. This must happen before the refresh, which
        // would otherwise use the old answers.
        clearPathCaches();
    }
    refresh();
}

void DockModel::clearPathCaches() {
    pathIDCache_.clear();
    bundleIDCache_.clear();
    bundleIDsRead_.clear();
    titleCache_.clear();
}

// An item that left (an application that quit) is read afresh should it come back.
void DockModel::retainItemCaches(const QSet<QString>& ids) {
    const auto unshown = [&ids](const auto& entry) { return !ids.contains(entry.key()); };
    iconCache_.removeIf(unshown);
    bundleIDCache_.removeIf(unshown);
    titleCache_.removeIf(unshown);
    bundleIDsRead_.intersect(ids);
    // This cache alone is keyed by path and holds the id as its value, so the value decides;
    // several paths can lead to one id.
    pathIDCache_.removeIf([&ids](const auto& entry) { return !ids.contains(entry.value()); });
}

QSet<QString> DockModel::cachedItemIDs() const {
    QSet<QString> cached = bundleIDsRead_;
    for (const QString& id :
         iconCache_.keys() + bundleIDCache_.keys() + titleCache_.keys() + pathIDCache_.values()) {
        cached.insert(id);
    }
    return cached;
}

void DockModel::refresh() {
    badgePermissions_ = dependencies_.badgeSettingsProvider ? dependencies_.badgeSettingsProvider()
                                                            : DockBadgeSettings::Permissions{};
    collectRunningApplications();
    // Each pass may read only this many uncached icons on the spot; `plainIcon` counts down and
    // puts off the rest, so a long list does not hold up the main thread.
    immediateIconsLeft_ = immediateIconReads;
    std::vector<DockItem> items = buildItems();
    // What is left here was prepared for paths that this pass did not ask for. Kept, it would let
    // a later item read its icon outside the limit, long after the preparation.
    iconsReady_.clear();
    // Comes after `buildItems`, which fills the list of icons to read.
    readDeferredIcons();
    QSet<QString> ids;
    for (const DockItem& item : items) {
        ids.insert(item.id);
    }
    appArtwork_.retain(ids);
    DockArtwork::retain(ids);
    retainItemCaches(ids);
    // The snapshot is taken before the items are moved away in the next step.
    std::vector<ItemState> state = snapshot(items);
    items_ = std::move(items);
    if (state != lastState_) {
        // Stored before the callback runs, so that a refresh started from `onChange` compares with
        // the new state and does not report the same change again.
        lastState_ = std::move(state);
        if (onChange) {
            onChange();
        }
    }
}

void DockModel::collectRunningApplications() {
    runningByID_.clear();
    runningByBundleID_.clear();
    QSet<QString> seen;
    std::vector<QString> passOrder;
    const pid_t ownProcess = dependencies_.process->processIdentifier();
    for (const RunningApplication& application : dependencies_.workspace->runningApplications()) {
        const bool isFinder = application.bundleIdentifier == finderID;
        // Finder is let in whatever its activation policy. This program itself is left out, as is
        // an application without a bundle URL, since no id can be made for it.
        if (application.isTerminated ||
            (application.activationPolicy != ActivationPolicy::regular && !isFinder) ||
            application.processIdentifier == ownProcess || !application.bundleURL) {
            continue;
        }
        const QString id = itemID(*application.bundleURL);
        storeRunning(runningByID_, id, application);
        if (application.bundleIdentifier) {
            storeRunning(runningByBundleID_, *application.bundleIdentifier, application);
        }
        // Finder is always the first item of the list and so needs no place in the running order.
        if (id != finderID && !seen.contains(id)) {
            seen.insert(id);
            passOrder.push_back(id);
        }
    }
    // Applications keep their places while they run, whatever order the workspace lists them in.
    // With A, B, C stored and D, A, C now running, B is removed and D added at the end, giving A,
    // C, D. One that quits and is seen again after a pass without it also goes to the end.
    std::erase_if(runningOrder_, [&seen](const QString& id) { return !seen.contains(id); });
    for (const QString& id : passOrder) {
        if (std::find(runningOrder_.begin(), runningOrder_.end(), id) == runningOrder_.end()) {
            runningOrder_.push_back(id);
        }
    }
}

std::vector<DockItem> DockModel::buildItems() {
    std::vector<DockItem> items;
    QSet<QString> ids;
    // Ids must be unique in one list; after the id cache is emptied two pins can resolve to one
    // target, and the first of them is kept.
    const auto append = [&items, &ids](DockItem item) {
        if (!ids.contains(item.id)) {
            ids.insert(item.id);
            items.push_back(std::move(item));
        }
    };

    append(makeItem(finderURL, DockItem::Kind::application, true, QStringLiteral("Finder")));
    for (const Pin& pin : pins_) {
        if (pin.kind == DockItem::Kind::application) {
            append(makeItem(pin.path, pin.kind, true, pin.title));
        }
    }

    // A pinned application can be matched by bundle identifier to a copy running from another
    // path, whose id differs from the pin's. Comparing processes as well as ids keeps that copy
    // from appearing a second time as an unpinned item.
    QSet<pid_t> pinnedProcesses;
    for (const DockItem& item : items) {
        if (item.runningApplication) {
            pinnedProcesses.insert(item.runningApplication->processIdentifier);
        }
    }
    const QSet<QString> pinnedIDs = ids;
    for (const QString& id : runningOrder_) {
        const auto running = runningByID_.constFind(id);
        // The check against `constEnd` must stay ahead of the two that dereference `running`.
        if (pinnedIDs.contains(id) || running == runningByID_.constEnd() ||
            pinnedProcesses.contains(running->processIdentifier) || !running->bundleURL) {
            continue;
        }
        append(makeItem(*running->bundleURL, DockItem::Kind::application, false, running->localizedName));
    }

    // Pinned folders and files follow all applications, pinned or merely running, and only the
    // Trash comes after them.
    for (const Pin& pin : pins_) {
        if (pin.kind != DockItem::Kind::application) {
            append(makeItem(pin.path, pin.kind, true, pin.title));
        }
    }
    append(makeTrashItem());
    return items;
}

std::vector<DockModel::ItemState> DockModel::snapshot(const std::vector<DockItem>& items) {
    std::vector<ItemState> states;
    states.reserve(items.size());
    for (const DockItem& item : items) {
        const auto& running = item.runningApplication;
        // The icon is compared by the address of its image object, not by its pixels. A source
        // that makes a new object for an unchanged picture would therefore cause a change at every
        // refresh.
        states.push_back(ItemState{
            item.id,
            item.title,
            item.kind,
            item.isPinned,
            running ? std::optional<pid_t>(running->processIdentifier) : std::nullopt,
            running && running->isActive,
            running && running->isHidden,
            item.icon.get(),
            item.detail,
            item.badge,
        });
    }
    return states;
}

QString DockModel::itemID(const QString& url) {
    if (const auto cached = pathIDCache_.constFind(url); cached != pathIDCache_.constEnd()) {
        return *cached;
    }
    const QString resolved = FileSystem::resolvedStandardPath(url);
    // Finder gets a fixed id instead of its path, which lets other code recognise it without
    // resolving anything.
    const QString id = resolved == finderURL ? finderID : resolved;
    pathIDCache_.insert(url, id);
    return id;
}

std::optional<QString> DockModel::bundleIdentifier(const QString& url, const QString& id) {
    // The attempt is recorded, not just its success, so a bundle that has no identifier is not
    // read from disk again at every refresh.
    if (!bundleIDsRead_.contains(id)) {
        bundleIDsRead_.insert(id);
        const auto bundle = Bundle::read(url);
        if (bundle && bundle->identifier) {
            bundleIDCache_.insert(id, *bundle->identifier);
        } else {
            bundleIDCache_.remove(id);
        }
    }
    const auto cached = bundleIDCache_.constFind(id);
    return cached == bundleIDCache_.constEnd() ? std::nullopt : std::optional<QString>(*cached);
}

// No value means that the icon is still to be read in the background; a null image inside the
// value means that it was read and there is none. Callers rely on the difference.
std::optional<ImageRef> DockModel::plainIcon(const QString& url, const QString& id) {
    if (const auto cached = iconCache_.constFind(id); cached != iconCache_.constEnd()) {
        return *cached;
    }
    // `remove` tells whether the path had been prepared. If so, the icon is fetched now without
    // counting against the limit, and the mark is used up.
    if (!iconsReady_.remove(url)) {
        if (immediateIconsLeft_ <= 0) {
            readIconLater(url);
            return std::nullopt;
        }
        --immediateIconsLeft_;
    }
    ImageRef icon = dependencies_.workspace->iconForFile(url, plainIconPixels);
    // Stored even when null, so that a file without an icon is not asked for again while its item
    // stays in the list.
    iconCache_.insert(id, icon);
    return icon;
}

void DockModel::readIconLater(const QString& url) {
    // A path stays in this set until `iconsRead` reports it, so the refreshes that happen in
    // between do not queue it again.
    if (!iconsBeingRead_.contains(url)) {
        iconsBeingRead_.insert(url);
        iconsToRead_.append(url);
    }
}

// In display order, so that the first tiles fill in first.
void DockModel::readDeferredIcons() {
    for (qsizetype start = 0; start < iconsToRead_.size(); start += iconReadBatch) {
        // `mid` stops at the end of the list, so the last batch may be shorter: with batches of 4,
        // ten paths go out as 4, 4 and 2.
        const QStringList batch = iconsToRead_.mid(start, iconReadBatch);
        // The callback may come after the model is destroyed. It holds only a weak reference to
        // `self_`, which goes with the model, and then does nothing.
        dependencies_.workspace->prepareIconsForFiles(batch, plainIconPixels,
                                                      [weak = std::weak_ptr(self_), batch] {
                                                          if (const auto model = weak.lock()) {
                                                              (*model)->iconsRead(batch);
                                                          }
                                                      });
    }
    iconsToRead_.clear();
}

// Batches that end close together are shown by one refresh.
void DockModel::iconsRead(const QStringList& urls) {
    for (const QString& url : urls) {
        iconsBeingRead_.remove(url);
        iconsReady_.insert(url);
    }
    // A running timer is left alone, not restarted, so a steady stream of batches cannot keep
    // putting the refresh off.
    if (!iconRefreshTimer_.isActive()) {
        iconRefreshTimer_.start();
    }
}

QString DockModel::title(const QString& url, const QString& id, const std::optional<QString>& given) {
    QString chosen;
    if (given) {
        chosen = *given;
    } else if (const auto cached = titleCache_.constFind(id); cached != titleCache_.constEnd()) {
        chosen = *cached;
    } else {
        chosen = FileSystem::displayName(url);
    }
    // A given title also replaces the cached one, so a later call for the same id without a title
    // returns it. The text is stored before `attachApplication` cuts off the extension.
    titleCache_.insert(id, chosen);
    return chosen;
}

DockItem DockModel::makeItem(const QString& url, DockItem::Kind kind, bool pinned,
                             const std::optional<QString>& givenTitle) {
    DockItem item;
    item.id = itemID(url);
    item.url = url;
    item.kind = kind;
    item.isPinned = pinned;
    const std::optional<ImageRef> icon = plainIcon(url, item.id);
    // The item is drawn without a plain icon until the background read ends and a further refresh
    // fills it in.
    item.icon = icon.value_or(nullptr);
    item.title = title(url, item.id, givenTitle);
    if (kind == DockItem::Kind::application) {
        attachApplication(item, !icon);
    } else if (kind == DockItem::Kind::folder && dependencies_.folderAccess &&
               dependencies_.folderArtworkProvider) {
        // The provider receives the plain icon as well, which is null while its read is pending.
        item.icon = dependencies_.folderArtworkProvider(url, item.icon);
    }
    return item;
}

void DockModel::attachApplication(DockItem& item, bool iconPending) {
    item.title = withoutAppExtension(item.title);
    // While the icon is pending the bundle is not read either, so that a put-off item costs no
    // disk access here. An identifier cached earlier is not used in that case.
    const std::optional<QString> bundleID = iconPending ? std::nullopt : bundleIdentifier(item.url, item.id);
    // An application running from the item's own path is preferred; the bundle identifier is tried
    // only when there is none, and finds a copy running from elsewhere.
    if (const auto running = runningByID_.constFind(item.id); running != runningByID_.constEnd()) {
        item.runningApplication = *running;
    } else if (bundleID) {
        if (const auto byBundle = runningByBundleID_.constFind(*bundleID);
            byBundle != runningByBundleID_.constEnd()) {
            item.runningApplication = *byBundle;
        }
    }
    if (item.runningApplication) {
        item.badge = badge(*item.runningApplication, bundleID);
    }
    // The icon chosen for the application comes first, then the one the running process supplies,
    // and the plain file icon last.
    ImageRef candidate = appArtwork_.selectedIcon(item.url, bundleID);
    if (!candidate && item.runningApplication) {
        candidate = item.runningApplication->icon;
    }
    // The stable image keeps the icon's identity, and so the snapshot, while its pixels stay.
    item.icon = appArtwork_.stableImage(candidate ? candidate : item.icon, item.id);
    if (bundleID == QStringLiteral("com.apple.iCal") &&
        dependencies_.defaults->boolValue(PreferenceKey::liveCalendarIcon)) {
        const ImageRef calendar = calendarIcon();
        // The plain icon is certain to be cached by now, since a known `bundleID` means that it
        // was not pending, so this starts no new read.
        item.icon = calendar ? calendar : plainIcon(item.url, item.id).value_or(nullptr);
    }
}

ImageRef DockModel::calendarIcon() {
    const QDateTime now = dependencies_.clock->now();
    return calendarArtwork_.image(now, {QCalendar(), now.timeZone()}, QLocale(), std::nullopt);
}

// An application missing from the permissions may show its badge.
std::optional<QString> DockModel::badge(const RunningApplication& application,
                                        const std::optional<QString>& bundleID) const {
    if (!dependencies_.badgeLabelProvider || !badgePermissions_.value(bundleID.value_or(QString()), true)) {
        return std::nullopt;
    }
    return DockBadge::label(dependencies_.badgeLabelProvider(application.processIdentifier));
}

DockItem DockModel::makeTrashItem() {
    const TrashState state =
        dependencies_.trashStateProvider ? dependencies_.trashStateProvider() : TrashState::unknown;
    // An unknown state leaves the last known one in place. If the Trash was full and its state
    // then becomes unavailable, the icon stays full while the detail text says that the status is
    // unavailable.
    if (state != TrashState::unknown) {
        lastKnownTrashFull_ = state == TrashState::full;
    }
    const bool alwaysEmpty =
        dependencies_.alwaysEmptyTrashProvider && dependencies_.alwaysEmptyTrashProvider();
    const bool dark = dependencies_.darkTrashProvider && dependencies_.darkTrashProvider();

    DockItem item;
    item.id = trashID;
    item.url = QDir(FileSystem::homeDirectory()).filePath(QStringLiteral(".Trash"));
    item.title = QStringLiteral("Trash");
    // The always-empty setting changes only the look; `lastKnownTrashFull_` is still kept up to
    // date, so turning the setting off shows the right icon at once.
    item.icon = trashImage(!alwaysEmpty && lastKnownTrashFull_, dark);
    item.kind = DockItem::Kind::trash;
    item.isPinned = true;
    item.detail = trashDetail(alwaysEmpty, state);
    return item;
}

ImageRef DockModel::trashImage(bool fullLook, bool dark) {
    const QString name = fullLook ? QStringLiteral("FullTrashIcon") : QStringLiteral("TrashIcon");
    // Both the look and the appearance are part of the key, which makes four possible images, each
    // looked up once and then reused.
    const QString key = name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
    if (const auto cached = trashIcons_.constFind(key); cached != trashIcons_.constEnd()) {
        return *cached;
    }
    ImageRef image;
    if (dark) {
        image =
            readImage(QStringLiteral("/System/Library/CoreServices/Dock.app/Contents/Resources/") +
                      (fullLook ? QStringLiteral("s-trashfull2@2x") : QStringLiteral("s-trashempty2@2x")) +
                      QStringLiteral(".png"));
    }
    // Each source from here on is tried only when those before it gave nothing. A light Trash
    // starts here, and a dark one arrives when its own picture cannot be read.
    if (!image) {
        image =
            readImage(QStringLiteral("/System/Library/CoreServices/CoreTypes.bundle/Contents/Resources/") +
                      name + QStringLiteral(".icns"));
    }
    if (!image) {
        image = dependencies_.workspace->iconNamed(fullLook ? fullTrashIconName : emptyTrashIconName,
                                                   plainIconPixels);
    }
    if (!image) {
        image = dependencies_.workspace->iconForFile(
            QDir(FileSystem::homeDirectory()).filePath(QStringLiteral(".Trash")), plainIconPixels);
    }
    image = trashCopy(key, image);
    trashIcons_.insert(key, image);
    return image;
}

// An object of its own per key, so that a new look or appearance is a change of the snapshot also
// where both come from one picture; it lasts while the picture's object does.
ImageRef DockModel::trashCopy(const QString& key, const ImageRef& picture) {
    // A key seen for the first time gets an empty entry here, which the next step fills.
    TrashCopy& copy = trashCopies_[key];
    if (copy.picture != picture) {
        // Copying a `QImage` shares its pixels until one side changes, so the separate object
        // costs little memory.
        copy = {picture, makeImageRef(QImage(*picture))};
    }
    return copy.copy;
}

} // namespace pilvo
