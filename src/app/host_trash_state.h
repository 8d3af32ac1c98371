#pragma once

#include "model/trash_state_monitor.h"

namespace pilvo {

/// The Trash state monitor's services on this machine for the user whose home is `home`: the
/// home's Trash and the Trash folders of the mounted volumes, the system Dock's preference file,
/// inotify watches and the rescans on `workspace`'s mount, unmount and wake notifications.
TrashStateMonitor::Dependencies hostTrashStateDependencies(const QString& home, Workspace& workspace);

} // namespace pilvo
