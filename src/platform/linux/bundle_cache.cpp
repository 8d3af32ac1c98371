/*
 * Answers bundle lookups from memory while the stamp of Info.plist stays the same, and reads the
 * bundle again otherwise. A missing bundle is remembered too, as two absent stamps compare equal.
 */
#include "platform/linux/bundle_cache.h"

namespace pilvo {

std::optional<FileStamp> BundleCache::infoStamp(const QString& path) {
    return FileStamp::of(path + QStringLiteral("/Contents/Info.plist"));
}

void BundleCache::insert(const QString& path, const std::optional<FileStamp>& stamp,
                         const std::optional<Bundle>& bundle) {
    entries_.insert(path, {stamp, bundle});
}

const std::optional<Bundle>& BundleCache::bundle(const QString& path) {
    const auto stamp = infoStamp(path);
    const auto found = entries_.find(path);
    if (found != entries_.end() && found->stamp == stamp) {
        // The reference points into entries_, and a later insertion may move it; copy the bundle
        // to keep it beyond the next call.
        return found->bundle;
    }
    Entry& entry = entries_[path];
    entry.stamp = stamp;
    entry.bundle = stamp ? Bundle::read(path) : std::nullopt;
    return entry.bundle;
}

} // namespace pilvo
