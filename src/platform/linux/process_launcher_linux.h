#pragma once

#include "platform/process_launcher.h"

namespace pilvo {

/// Launches programs with posix_spawn.
class LinuxProcessLauncher final : public ProcessLauncher {
public:
    std::unique_ptr<ChildProcess> start(const QString& executable, const QStringList& arguments) override;
    CompletedProcess run(const QString& executable, const QStringList& arguments) override;
};

} // namespace pilvo
