/*
 * Holds the rules for which pins may exist and where a new one goes. Items are compared by the id
 * that the caller's function gives, not by path text. inserted() bridges two orders: the displayed
 * list, which may contain unpinned items, and the pin list, where applications come before
 * everything else.
 */
#include "model/pin_list.h"

#include "platform/file_system.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace pilvo::PinList {

namespace {

bool isApplication(DockItem::Kind kind) {
    return kind == DockItem::Kind::application;
}

// Pinned items of the pin's group that the dock shows before the target position.
int slotBefore(const std::vector<DockItem>& items, qsizetype target, const QString& id, DockItem::Kind kind) {
    int slot = 0;
    qsizetype position = 0;
    for (const DockItem& item : items) {
        // The item being placed takes up no position, matching the target that inserted() has
        // already corrected.
        if (item.id == id) {
            continue;
        }
        if (position++ >= target) {
            break;
        }
        const bool sameGroup = isApplication(item.kind) == isApplication(kind);
        if (item.isPinned && item.id != finderID && item.kind != DockItem::Kind::trash && sameGroup) {
            ++slot;
        }
    }
    return slot;
}

} // namespace

DockItem::Kind kind(const QString& path) {
    // The suffix decides before the disk is consulted, so a bundle, itself a directory, is not
    // taken for a folder.
    if (QFileInfo(path).suffix().compare(QStringLiteral("app"), Qt::CaseInsensitive) == 0) {
        return DockItem::Kind::application;
    }
    return FileSystem::isDirectory(path) ? DockItem::Kind::folder : DockItem::Kind::file;
}

std::optional<QString> ownBundlePath(const QString& mainBundlePath) {
    if (QFileInfo(mainBundlePath).suffix() != QStringLiteral("app")) {
        return std::nullopt;
    }
    return mainBundlePath;
}

std::vector<Pin> sanitized(const std::vector<Pin>& pins, const ItemID& itemID,
                           const std::optional<QString>& ownBundle) {
    // Starting with the forbidden ids lets one test drop both them and duplicates; the first pin
    // of an id is kept.
    QSet<QString> seen{finderID, trashID};
    if (ownBundle) {
        seen.insert(itemID(*ownBundle));
    }
    std::vector<Pin> kept;
    for (const Pin& pin : pins) {
        if (pin.kind == DockItem::Kind::trash) {
            continue;
        }
        const QString id = itemID(pin.path);
        if (!seen.contains(id)) {
            seen.insert(id);
            kept.push_back(pin);
        }
    }
    return kept;
}

std::vector<Pin> inserted(const std::vector<Pin>& pins, const Pin& pin, std::optional<int> displayedIndex,
                          const std::vector<DockItem>& items, const ItemID& itemID) {
    const QString id = itemID(pin.path);
    const auto count = static_cast<qsizetype>(items.size());
    const auto found =
        std::find_if(items.begin(), items.end(), [&id](const DockItem& item) { return item.id == id; });
    // An index of -1 becomes 0, and one past the end becomes the end.
    qsizetype target = std::clamp<qsizetype>(displayedIndex.value_or(count), 0, count);
    // Moving A to 3 in Finder, A, B, C gives target 2; Finder and B precede it, so the pins become
    // B, A, C.
    if (found != items.end() && found - items.begin() < target) {
        --target; // the list is about to lose that item
    }
    const int slot = slotBefore(items, target, id, pin.kind);

    std::vector<Pin> applications, others;
    for (const Pin& existing : pins) {
        if (itemID(existing.path) != id) {
            (isApplication(existing.kind) ? applications : others).push_back(existing);
        }
    }
    std::vector<Pin>& group = isApplication(pin.kind) ? applications : others;
    // The slot comes from the displayed items, which may show more pins than this group holds, so
    // it is capped to keep the iterator in range.
    group.insert(group.begin() + std::min<qsizetype>(slot, static_cast<qsizetype>(group.size())), pin);
    applications.insert(applications.end(), others.begin(), others.end());
    return applications;
}

} // namespace pilvo::PinList
