#pragma once

#include "platform/linux/file_descriptor.h"

#include <QString>
#include <optional>
#include <sys/types.h>

namespace pilvo {

/// Tells whether the kernel handed out a process or thread id since the last look, from the last
/// id that /proc/loadavg names: every new process takes a new id, so while that id stays the same
/// no process has started. One thread at a time.
class LastPidWatch {
public:
    /// Watches the load average file `path`.
    explicit LastPidWatch(const QString& path = QStringLiteral("/proc/loadavg"));

    /// True when the last id differs from the previous call's, on the first call, and whenever the
    /// file cannot be read.
    bool moved();

private:
    std::optional<pid_t> read() const;

    FileDescriptor file_;
    std::optional<pid_t> last_;
};

} // namespace pilvo
