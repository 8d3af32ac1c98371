/*
 * Turns the end of a process into a readable descriptor: the constructor opens a pidfd or throws,
 * and each wait polls that same descriptor, so the answer stays tied to one process however often
 * it is asked.
 */
#include "platform/linux/process_exit_watch_linux.h"

#include "core/error.h"

#include <cerrno>
#include <poll.h>

extern "C" {
#include <sys/pidfd.h>
}

namespace pilvo {

LinuxProcessExitWatch::LinuxProcessExitWatch(pid_t pid) : pidfd_(::pidfd_open(pid, 0)) {
    if (!pidfd_.isValid()) {
        throw Error::posix(errno, QStringLiteral("pidfd_open %1").arg(pid));
    }
}

ProcessExitWatch::Wait LinuxProcessExitWatch::wait(std::chrono::milliseconds timeout) {
    pollfd entry{pidfd_.get(), POLLIN, 0};
    const int result = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    if (result > 0) {
        return Wait::ended;
    }
    if (result == 0) {
        return Wait::timedOut;
    }
    // An interrupted poll says nothing about the process, so it is kept apart from a real failure.
    return errno == EINTR ? Wait::interrupted : Wait::failed;
}

std::unique_ptr<ProcessExitWatch> LinuxProcessExitWatcher::watch(pid_t pid) {
    return std::make_unique<LinuxProcessExitWatch>(pid);
}

} // namespace pilvo
