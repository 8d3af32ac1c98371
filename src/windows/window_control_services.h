#pragma once

#include "core/clock.h"
#include "core/work_queue.h"
#include "platform/accessibility.h"
#include "platform/full_screen_spaces.h"
#include "platform/window_server.h"
#include "platform/workspace.h"

#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace pilvo {

/// What window control takes from the machine. The entry point composes the host's and hands them
/// to window control; tests build their own from a simulated desktop.
struct WindowControlServices {
    /// Null when the machine offers no window control: the program then counts as not trusted.
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<WindowServer> windowServer;
    std::shared_ptr<Workspace> workspace;
    /// Tells when the user switches spaces; null when the machine cannot.
    std::shared_ptr<FullScreenSpaces> spaces;
    pid_t processIdentifier = 0;
    /// The subsystem of window control's log lines: the bundle identifier, or the program's.
    QString logSubsystem;
    const Clock* clock = &Clock::system();
    std::function<std::unique_ptr<WorkQueue>(const QString& label)> makeQueue = WorkQueue::serial;
    /// Opens a settings address for the user.
    std::function<void(const QString& url)> openURL;

    /// True when the service exists and the process is trusted.
    bool isTrusted() const { return accessibility && accessibility->isProcessTrusted(); }
};

} // namespace pilvo
