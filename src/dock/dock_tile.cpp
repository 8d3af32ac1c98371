/*
 * Derives a tile's accessibility texts from its entry and looks tiles up by entry key. An entry
 * may have no item, so both texts test the pointer before reading through it.
 */
#include "dock/dock_tile.h"

#include <algorithm>

namespace pilvo {

std::optional<QString> DockTile::accessibilityValue() const {
    const DockItem* item = entry_.item();
    if (item == nullptr || !item->badge) {
        return std::nullopt;
    }
    return QStringLiteral("Badge: ") + *item->badge;
}

QString DockTile::accessibilityHelp() const {
    if (const DockItem* item = entry_.item(); item != nullptr && item->detail) {
        return *item->detail;
    }
    return entry_.isRunning() ? runningHelp : defaultHelp;
}

// Searches from the front, so the lowest index wins if a key occurs twice.
std::optional<int> tileIndex(const std::vector<DockTile>& tiles, const QString& key) {
    const auto found = std::find_if(tiles.begin(), tiles.end(),
                                    [&key](const DockTile& tile) { return tile.entry().key() == key; });
    return found == tiles.end() ? std::nullopt : std::optional(static_cast<int>(found - tiles.begin()));
}

} // namespace pilvo
