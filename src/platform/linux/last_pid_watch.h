#pragma once

#include "platform/linux/file_descriptor.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace pilvo {

/// Tells whether the kernel handed out a process or thread id since the last look, from the last
/// id that /proc/loadavg names: every new process takes a new id, so while that id stays the same
/// no process has started. One thread at a time.
class LastPidWatch {
public:
    /// Watches the load average file `path`.
    explicit LastPidWatch(const QString& path = QStringLiteral("/proc/loadavg"));

    /// The ids handed out since the previous call, in order: none at all when the last id stayed;
    /// nothing (nullopt) when they are not known or more than `limit`: on the first call, when
    /// the file cannot be read, and when the ids wrapped around.
    std::optional<std::vector<pid_t>> idsSinceLastLook(std::size_t limit);

private:
    std::optional<pid_t> read() const;

    FileDescriptor file_;
    std::optional<pid_t> last_;
};

} // namespace pilvo
