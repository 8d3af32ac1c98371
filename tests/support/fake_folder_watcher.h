#pragma once

#include "platform/folder_watcher.h"

#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

namespace pilvo {

/// Folder watches for tests: `change(path)` plays a change of a watched folder; paths made
/// unwatchable get no watch, as a missing folder gets none from the real watcher.
class FakeFolderWatcher final : public FolderWatcher {
public:
    std::unique_ptr<FolderWatch> watch(const QString& path, std::function<void()> changed) override;

    /// Runs the handlers of the live watches of `path` (a handler may end any watch); false when
    /// `path` is not watched.
    bool change(const QString& path);

    /// The paths of the live watches, in the order they began.
    QStringList watchedPaths() const;

    void setUnwatchable(const QString& path) { unwatchable_.insert(path); }

private:
    class Watch;
    struct Entry {
        QString path;
        std::shared_ptr<std::function<void()>> changed;
    };

    std::vector<Entry> watches_;
    QSet<QString> unwatchable_;
};

} // namespace pilvo
