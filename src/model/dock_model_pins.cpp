/*
 * Keeps the dock's list of pinned items: loads or imports it, edits it and writes it back. Pins
 * are matched by the id that itemID() gives for their path, so two spellings of a path with the
 * same id count as one pin. Loading and importing both pass through sanitized(). The edits change
 * pins_ first, then persist() and then refresh(), so the stored list is already current when the
 * display is rebuilt.
 */
#include "core/error.h"
#include "model/dock_model.h"
#include "model/folder_access_store.h"
#include "model/pin_list.h"
#include "model/system_dock_pins.h"
#include "platform/file_system.h"
#include "platform/unreadable_value.h"

#include <QDir>

namespace pilvo {

// A stored list that decodes is kept as found (cleaned in memory only); anything else is replaced
// by an import, which is stored at once, after a copy of what was stored.
void DockModel::loadPins() {
    const std::optional<QByteArray> stored = dependencies_.defaults->dataValue(Pin::storageKey);
    std::optional<std::vector<Pin>> decoded = stored ? Pin::decode(*stored) : std::nullopt;
    // Tests whether decoding worked, not whether pins were found: a stored "[]" gives an empty
    // list and stays empty, without an import.
    if (decoded) {
        pins_ = sanitized(*decoded);
        return;
    }
    // Must come before persist(), which overwrites the same key.
    keepUnreadableValue(*dependencies_.defaults, Pin::storageKey, dependencies_.clock->now());
    pins_ = systemPins();
    persist();
}

// A domain supplied in the dependencies wins over the live preferences. With neither, the domain
// stays empty, nothing is imported and the fallback pins are used.
std::vector<Pin> DockModel::systemPins() {
    QVariantMap domain;
    if (dependencies_.systemDockDomain) {
        domain = *dependencies_.systemDockDomain;
    } else if (dependencies_.preferences) {
        const std::shared_ptr<PreferenceDomain> live =
            dependencies_.preferences->domain(SystemDockPins::domainName);
        live->synchronize();
        domain = live->values();
    }
    std::vector<Pin> pins = SystemDockPins::imported(domain);
    if (pins.empty()) {
        pins = SystemDockPins::fallback(
            dependencies_.workspace->urlForApplication(SystemDockPins::safariBundleID),
            FileSystem::downloadsDirectory());
    }
    return sanitized(pins);
}

std::vector<Pin> DockModel::sanitized(const std::vector<Pin>& pins) {
    return PinList::sanitized(pins, pathIDs(),
                              PinList::ownBundlePath(dependencies_.process->mainBundlePath()));
}

// The same condition as the clean-up at load: a pin refused here is never dropped there, and the
// reverse.
std::optional<QString> DockModel::ownBundleID() {
    const std::optional<QString> bundle = PinList::ownBundlePath(dependencies_.process->mainBundlePath());
    return bundle ? std::optional(itemID(*bundle)) : std::nullopt;
}

PinList::ItemID DockModel::pathIDs() {
    return [this](const QString& path) { return itemID(path); };
}

// The pointer leads into pins_ and is valid only until that list is next changed.
const Pin* DockModel::pinWithID(const QString& id) {
    const auto found =
        std::find_if(pins_.begin(), pins_.end(), [&](const Pin& pin) { return itemID(pin.path) == id; });
    return found == pins_.end() ? nullptr : &*found;
}

void DockModel::pin(const QUrl& url, std::optional<int> index) {
    if (!url.isLocalFile()) {
        return;
    }
    const QString path = FileSystem::standardPath(url.toLocalFile());
    const QString id = itemID(path);
    const QString userTrash = QDir(FileSystem::homeDirectory()).filePath(QStringLiteral(".Trash"));
    // Without an own bundle the optional is empty and equals no id, so this test then refuses
    // nothing.
    if (id == finderID || path == userTrash || id == ownBundleID()) {
        return;
    }
    const DockItem::Kind kind = PinList::kind(path);
    if (kind == DockItem::Kind::folder && dependencies_.folderAccess) {
        try {
            dependencies_.folderAccess->remember(path);
        } catch (const Error&) {
            // The folder is pinned all the same; a stack asks for access when it needs it.
        }
    }
    const Pin* existing = pinWithID(id);
    // Pinning again without a position leaves the pin where it is; with a position it becomes a
    // move.
    if (existing && !index) {
        return;
    }
    // The conditional yields a copy, so the pin survives the replacement of pins_ inside insert().
    // Reusing the existing pin keeps its title and its path as first stored.
    insert(existing ? *existing : Pin{path, kind, std::nullopt}, index);
    persist();
    refresh();
}

// An item that is shown but not yet pinned becomes pinned by being moved, with the path and kind
// of the item.
void DockModel::move(const DockItem& item, int index) {
    if (item.id == finderID || item.kind == DockItem::Kind::trash) {
        return;
    }
    const Pin* existing = pinWithID(item.id);
    insert(existing ? *existing : Pin{item.url, item.kind, std::nullopt}, index);
    persist();
    refresh();
}

void DockModel::remove(const DockItem& item) {
    if (!item.isPinned || item.id == finderID || item.kind == DockItem::Kind::trash) {
        return;
    }
    std::erase_if(pins_, [&](const Pin& pin) { return itemID(pin.path) == item.id; });
    persist();
    refresh();
}

void DockModel::restoreSystemPins() {
    pins_ = systemPins();
    iconCache_.clear();
    trashIcons_.clear();
    clearPathCaches();
    persist();
    refresh();
}

// The index counts positions in items_, the displayed list, which can also hold items that are not
// pinned; PinList::inserted() translates it into a place among the pins.
void DockModel::insert(const Pin& pin, std::optional<int> displayedIndex) {
    pins_ = PinList::inserted(pins_, pin, displayedIndex, items_, pathIDs());
}

void DockModel::persist() {
    dependencies_.defaults->setValue(Pin::storageKey, Pin::encode(pins_));
}

} // namespace pilvo
