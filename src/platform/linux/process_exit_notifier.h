#pragma once

#include "platform/linux/process_exit_watch_linux.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace pilvo {

/// Calls back once, from the event loop of the thread that made it, when a process ends (exits or
/// becomes a zombie). Watches through a pidfd, so a reused process id cannot fool it.
class ProcessExitNotifier {
public:
    /// Watches `pid`; null when the process cannot be watched (it is gone, or the kernel has no
    /// pidfds).
    static std::unique_ptr<ProcessExitNotifier> create(pid_t pid, std::function<void()> onExit);

    ProcessExitNotifier(std::unique_ptr<LinuxProcessExitWatch> watch, std::function<void()> onExit);
    ProcessExitNotifier(const ProcessExitNotifier&) = delete;
    ProcessExitNotifier& operator=(const ProcessExitNotifier&) = delete;

    /// The pidfd of the watched process, which names it even after its id is reused.
    int descriptor() const { return watch_->descriptor(); }

    /// Whether the process has ended, asked without waiting; the callback may not have come yet.
    bool hasEnded() const {
        return watch_->wait(std::chrono::milliseconds(0)) == ProcessExitWatch::Wait::ended;
    }

private:
    std::unique_ptr<LinuxProcessExitWatch> watch_;
    QSocketNotifier notifier_;
    std::function<void()> onExit_;
};

} // namespace pilvo
