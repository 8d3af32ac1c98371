#include "dock/dock_tile.h"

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

} // namespace pilvo
