#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/linux/signal_descriptor.h"
#include "platform/lock_file.h"

#include <memory>

namespace pilvo {

/// A lock file held through `flock`. With an `interruption`, a wait for the lock ends with
/// `Error::posix(EINTR)` as soon as a signal waits there.
class LinuxLockFile final : public LockFile {
public:
    LinuxLockFile(FileDescriptor descriptor, std::shared_ptr<const SignalDescriptor> interruption)
        : descriptor_(std::move(descriptor)), interruption_(std::move(interruption)) {}
    ~LinuxLockFile() override;

    void lockExclusive() override;

private:
    /// How often a wait that can be interrupted tries the lock again.
    static constexpr std::chrono::milliseconds retryInterval{20};

    void waitInterruptibly();

    FileDescriptor descriptor_;
    std::shared_ptr<const SignalDescriptor> interruption_;
    bool locked_ = false;
};

class LinuxLockFileService final : public LockFileService {
public:
    explicit LinuxLockFileService(std::shared_ptr<const SignalDescriptor> interruption = nullptr)
        : interruption_(std::move(interruption)) {}

    std::unique_ptr<LockFile> open(const QString& path) override;

private:
    std::shared_ptr<const SignalDescriptor> interruption_;
};

} // namespace pilvo
