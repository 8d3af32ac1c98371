/*
 * Reads a child's output, signals it and collects its exit status. Whether it still runs is asked
 * of exitWatch_, while reaped_ records that the process id has been given up; both signal() and
 * reap() go through isRunning() first.
 */
#include "platform/linux/child_process_linux.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

extern "C" {
#include <sys/pidfd.h>
}

namespace pilvo {

LinuxChildProcess::LinuxChildProcess(pid_t pid, FileDescriptor output,
                                     std::shared_ptr<const SignalDescriptor> interruption)
    : pid_(pid), output_(std::move(output)), exitWatch_(pid), interruption_(std::move(interruption)) {}

LinuxChildProcess::~LinuxChildProcess() {
    reap();
}

std::optional<QByteArray> LinuxChildProcess::readOutput(std::size_t maximum,
                                                        std::chrono::milliseconds timeout) {
    // A timeout, an interruption and a failed read all give none, whereas the end of the output
    // gives an empty array.
    if (waitReadable(output_.get(), timeout, interruption_.get()) != WaitResult::ready) {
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
    signal(SIGTERM);
}

void LinuxChildProcess::kill() {
    signal(SIGKILL);
}

void LinuxChildProcess::signal(int number) {
    // The signal goes through the pidfd, which keeps naming this child, so it cannot hit another
    // process that got the same number.
    if (isRunning()) {
        ::pidfd_send_signal(exitWatch_.descriptor(), number, nullptr, 0);
    }
}

void LinuxChildProcess::reap() {
    // A running child is left alone, so the waitpid below does not block, neither here nor in the
    // destructor.
    if (reaped_ || isRunning()) {
        return;
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

} // namespace pilvo
