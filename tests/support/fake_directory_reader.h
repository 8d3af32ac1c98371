#pragma once

#include "platform/directory_reader.h"

#include <QHash>
#include <condition_variable>
#include <mutex>

namespace pilvo {

/// A scriptable folder lister: each path lists what was set for it or fails with the set errno
/// (ENOENT for a path never set). `hold()` makes listings wait until `release()`, to let a test
/// decide when a background read finishes. Thread-safe.
class FakeDirectoryReader final : public DirectoryReader {
public:
    void setItems(const QString& path, std::vector<DirectoryItem> items);
    void setError(const QString& path, int errnum);

    void hold();
    void release();

    int listCalls() const;

    std::vector<DirectoryItem> list(const QString& path) override;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    QHash<QString, std::vector<DirectoryItem>> items_;
    QHash<QString, int> errors_;
    bool held_ = false;
    int listCalls_ = 0;
};

} // namespace pilvo
