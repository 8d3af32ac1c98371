#pragma once

#include <chrono>
#include <memory>
#include <sys/types.h>

namespace pilvo {

/// Watches one process for its end. The watch names the process it was opened for even after the
/// id is reused.
class ProcessExitWatch {
public:
    enum class Wait { ended, timedOut, interrupted, failed };

    virtual ~ProcessExitWatch() = default;

    /// A descriptor that turns readable once the process has ended, for an event loop's notifier.
    virtual int descriptor() const = 0;

    /// Waits at most `timeout` for the process to end.
    virtual Wait wait(std::chrono::milliseconds timeout) = 0;
};

/// Opens exit watches on processes of the user.
class ProcessExitWatcher {
public:
    virtual ~ProcessExitWatcher() = default;

    /// Throws `Error::posix` when the process cannot be watched (for example when it is gone).
    virtual std::unique_ptr<ProcessExitWatch> watch(pid_t pid) = 0;
};

} // namespace pilvo
