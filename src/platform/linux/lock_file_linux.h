#pragma once

#include "platform/linux/file_descriptor.h"
#include "platform/lock_file.h"

namespace pilvo {

/// A lock file held through `flock`.
class LinuxLockFile final : public LockFile {
public:
    explicit LinuxLockFile(FileDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
    ~LinuxLockFile() override;

    void lockExclusive() override;

private:
    FileDescriptor descriptor_;
    bool locked_ = false;
};

class LinuxLockFileService final : public LockFileService {
public:
    std::unique_ptr<LockFile> open(const QString& path) override;
};

} // namespace pilvo
