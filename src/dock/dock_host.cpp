#include "dock/dock_host.h"

namespace pilvo {

std::unique_ptr<StackController> DockHost::makeStack(const QString&) {
    return nullptr;
}

} // namespace pilvo
