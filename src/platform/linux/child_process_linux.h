#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/linux/process_exit_watch_linux.h"
#include "platform/linux/signal_descriptor.h"
#include "platform/process_launcher.h"

#include <memory>

namespace pilvo {

/// A child started by `LinuxProcessLauncher`, watched through a pidfd opened right after the
/// start (a child's id cannot be reused before it is reaped). A signal waiting at `interruption`
/// cuts a wait for output short.
class LinuxChildProcess final : public ChildProcess {
public:
    LinuxChildProcess(pid_t pid, FileDescriptor output,
                      std::shared_ptr<const SignalDescriptor> interruption = nullptr);
    ~LinuxChildProcess() override;
    LinuxChildProcess(const LinuxChildProcess&) = delete;
    LinuxChildProcess& operator=(const LinuxChildProcess&) = delete;

    pid_t processIdentifier() const override { return pid_; }
    std::optional<QByteArray> readOutput(std::size_t maximum, std::chrono::milliseconds timeout) override;
    void closeOutput() override { output_.reset(); }
    bool isRunning() override;
    void terminate() override;
    void kill() override;
    ProcessExitWatch& exitWatch() override { return exitWatch_; }
    void reap() override;

private:
    void signal(int number);

    pid_t pid_;
    FileDescriptor output_;
    LinuxProcessExitWatch exitWatch_;
    std::shared_ptr<const SignalDescriptor> interruption_;
    bool reaped_ = false;
};

} // namespace pilvo
