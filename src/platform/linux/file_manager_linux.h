#pragma once

#include "platform/file_manager.h"

namespace pilvo {

/// Copies and moves with the kernel's no-replace rename; a move to another file system copies,
/// syncs the copy to the disk, and only then removes the original. A copy that fails midway is
/// removed again, so nothing half-copied stays behind.
class LinuxFileManager final : public FileManager {
public:
    void copyItem(const QString& source, const QString& destination) override;
    void moveItem(const QString& source, const QString& destination) override;
};

} // namespace pilvo
