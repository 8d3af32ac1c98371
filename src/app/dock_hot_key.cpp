/*
 * Takes the chord from the service and keeps the registration it returns.
 */
#include "app/dock_hot_key.h"

namespace pilvo {

DockHotKey::DockHotKey(HotKeyService& service, std::function<void()> handler)
    : registration_(service.registerDockChord(std::move(handler))) {}

} // namespace pilvo
