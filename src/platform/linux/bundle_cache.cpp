#include "platform/linux/bundle_cache.h"

namespace pilvo {

const std::optional<Bundle>& BundleCache::bundle(const QString& path) {
    const auto stamp = FileStamp::of(path + QStringLiteral("/Contents/Info.plist"));
    const auto found = entries_.find(path);
    if (found != entries_.end() && found->stamp == stamp) {
        return found->bundle;
    }
    Entry& entry = entries_[path];
    entry.stamp = stamp;
    entry.bundle = stamp ? Bundle::read(path) : std::nullopt;
    return entry.bundle;
}

} // namespace pilvo
