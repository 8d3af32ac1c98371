#pragma once

#include "platform/bundle.h"
#include "platform/linux/file_stamp.h"

#include <QHash>

namespace pilvo {

/// Bundles by path, each read again only when its Info.plist changes.
class BundleCache {
public:
    /// The bundle at `path`; none without a readable Info.plist.
    const std::optional<Bundle>& bundle(const QString& path);

    /// Keeps `bundle` as what the bundle at `path` held while its Info.plist had `stamp`.
    void insert(const QString& path, const std::optional<FileStamp>& stamp,
                const std::optional<Bundle>& bundle);

    /// The stamp of the bundle's Info.plist; none without one.
    static std::optional<FileStamp> infoStamp(const QString& path);

private:
    struct Entry {
        std::optional<FileStamp> stamp;
        std::optional<Bundle> bundle;
    };

    QHash<QString, Entry> entries_;
};

} // namespace pilvo
