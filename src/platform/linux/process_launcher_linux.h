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

private:
    std::shared_ptr<const SignalDescriptor> interruption_;
};

} // namespace pilvo
