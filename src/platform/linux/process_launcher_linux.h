#pragma once

#include "platform/linux/signal_descriptor.h"
#include "platform/process_launcher.h"

namespace pilvo {

/// Launches programs with posix_spawn. A signal waiting at `interruption` cuts a started child's
/// waits for output short.
class LinuxProcessLauncher final : public ProcessLauncher {
public:
    explicit LinuxProcessLauncher(std::shared_ptr<const SignalDescriptor> interruption = nullptr)
        : interruption_(std::move(interruption)) {}

    std::unique_ptr<ChildProcess> start(const QString& executable, const QStringList& arguments) override;
    CompletedProcess run(const QString& executable, const QStringList& arguments,
                         const EnvironmentChanges& changes = {}) override;

    /// Starts an application's `executable` in a session of its own, in `workingDirectory`, with
    /// standard input on the null device and this process's output; answers its process id, and
    /// the caller collects it. Throws `Error::posix` when it cannot start.
    static pid_t startApplication(const QString& executable, const QStringList& arguments,
                                  const QString& workingDirectory);

private:
    std::shared_ptr<const SignalDescriptor> interruption_;
};

} // namespace pilvo
