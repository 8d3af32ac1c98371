#pragma once

#include "platform/owner_only_files.h"

namespace pilvo {

/// Owner-only files on the local file system, through POSIX calls.
class LinuxOwnerOnlyFiles final : public OwnerOnlyFiles {
public:
    void makeDirectory(const QString& path) override;
    bool exists(const QString& path) override;
    std::optional<QByteArray> read(const QString& path) override;
    void writeAtomically(const QString& path, const QByteArray& bytes) override;
    void remove(const QString& path) override;
};

} // namespace pilvo
