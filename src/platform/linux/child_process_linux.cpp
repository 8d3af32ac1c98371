#include "platform/linux/child_process_linux.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>

extern "C" {
#include <sys/pidfd.h>
}

namespace pilvo {

LinuxChildProcess::LinuxChildProcess(pid_t pid, FileDescriptor output)
    : pid_(pid), output_(std::move(output)), exitWatch_(pid) {}

LinuxChildProcess::~LinuxChildProcess() {
    reap();
}

std::optional<QByteArray> LinuxChildProcess::readOutput(std::size_t maximum,
                                                        std::chrono::milliseconds timeout) {
    pollfd entry{output_.get(), POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) < 1) {
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(maximum), Qt::Uninitialized);
    const ssize_t count = ::read(output_.get(), bytes.data(), maximum);
    if (count < 0) {
        return std::nullopt;
    }
    bytes.truncate(count);
    return bytes;
}

bool LinuxChildProcess::isRunning() {
    return !reaped_ && exitWatch_.wait(std::chrono::milliseconds(0)) != ProcessExitWatch::Wait::ended;
}

void LinuxChildProcess::terminate() {
    if (isRunning()) {
        ::pidfd_send_signal(exitWatch_.descriptor(), SIGTERM, nullptr, 0);
    }
}

void LinuxChildProcess::reap() {
    if (reaped_ || isRunning()) {
        return;
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

} // namespace pilvo
