#pragma once

#include "platform/running_application.h"

#include <QString>
#include <vector>

namespace pilvo {

/// The program's running instances for the preference home `home`: the processes of this user
/// that run the program (an executable that carries `ProgramNote`, wherever it lies, or
/// `executable` itself: the same file or a file at the same path) with the same home, except those
/// in a recovery mode (first argument "--dock-watchdog" or "--restore-system-dock"). In launch
/// order; each carries `bundleIdentifier`.
std::vector<RunningApplication> programInstances(const QString& executable, const QString& home,
                                                 const QString& bundleIdentifier);

} // namespace pilvo
