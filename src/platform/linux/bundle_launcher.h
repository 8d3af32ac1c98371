#pragma once

#include "platform/linux/process_exit_notifier.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace pilvo {

/// Starts application bundles: the executable in Contents/MacOS named by the bundle, in a session
/// of its own, in the home folder, with standard input on the null device and the given
/// arguments (never through a shell). The children it started are collected when they end.
/// Main thread only.
class BundleLauncher {
public:
    /// Starts the bundle at `bundlePath`; answers the process id. Throws `Error` when the folder is
    /// no bundle, names no executable, or the executable cannot be started.
    pid_t launch(const QString& bundlePath, const QStringList& arguments);

private:
    void collect(pid_t pid);

    std::map<pid_t, std::unique_ptr<ProcessExitNotifier>> children_;
};

} // namespace pilvo
