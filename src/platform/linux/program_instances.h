#pragma once

#include "platform/running_application.h"

#include <QString>
#include <vector>

namespace pilvo {

/// The program's running instances: the processes of this user that run `executable` (the same
/// file, or a file at the same path), except those in a recovery mode (first argument
/// "--dock-watchdog" or "--restore-system-dock"). In launch order; each carries `bundleIdentifier`.
std::vector<RunningApplication> programInstances(const QString& executable, const QString& bundleIdentifier);

} // namespace pilvo
