#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/process_exit_watch.h"

namespace pilvo {

/// An exit watch through a pidfd.
class LinuxProcessExitWatch final : public ProcessExitWatch {
public:
    /// Opens a pidfd on `pid`; throws `Error::posix` when the process cannot be watched.
    explicit LinuxProcessExitWatch(pid_t pid);

    int descriptor() const override { return pidfd_.get(); }
    Wait wait(std::chrono::milliseconds timeout) override;

private:
    FileDescriptor pidfd_;
};

class LinuxProcessExitWatcher final : public ProcessExitWatcher {
public:
    std::unique_ptr<ProcessExitWatch> watch(pid_t pid) override;
};

} // namespace pilvo
