/*
 * Supplies the null defaults for hosts without stacks or a menu.
 */
#include "dock/dock_host.h"

#include <QMenu>

namespace pilvo {

std::unique_ptr<StackController> DockHost::makeStack(const QString&) {
    return nullptr;
}

std::unique_ptr<QMenu> DockHost::makeMenu() {
    return nullptr;
}

} // namespace pilvo
