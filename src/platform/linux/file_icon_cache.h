#pragma once

#include "platform/image.h"
#include "platform/linux/bundle_cache.h"
#include "platform/linux/file_stamp.h"

#include <map>
#include <optional>

namespace pilvo {

/// The icons the workspace shows for files: a bundle's own icon file, else the icon theme's icon
/// for the file's type, else a generic one; always square and never null. The same handle comes
/// back for a path and size while the file stays what it was (missing, file, folder, bundle with
/// the same icon). Also the theme's icons by name.
class FileIconCache {
public:
    explicit FileIconCache(BundleCache& bundles) : bundles_(bundles) {}

    ImageRef icon(const QString& path, int pixelSize);

    struct Reading;

    /// Reads what `icon(path, pixelSize)` takes from files: the file's kind, a bundle's Info.plist
    /// and its icon file, fitted. Touches no cache; for any thread.
    static Reading read(const QString& path, int pixelSize);

    /// Keeps what `read` found, so that `icon` answers from it while the files stay as they were.
    void store(const Reading& reading);

    /// The theme's icon called `name`, or null when the theme has none; kept per name and size.
    ImageRef namedIcon(const QString& name, int pixelSize);

private:
    enum class Kind { missing, file, folder, bundle };

    /// A bundle's icon file is known by its path and stamp, not by its picture, so that the icon of
    /// a bundle that no longer runs does not keep the picture loaded.
    struct Source {
        Kind kind = Kind::missing;
        std::optional<QString> bundleIcon;
        std::optional<FileStamp> bundleIconStamp;

        friend bool operator==(const Source&, const Source&) = default;
    };

    struct Entry {
        Source source;
        ImageRef icon;
    };

public:
    struct Reading {
        QString path;
        int pixelSize = 1;
        Source source;
        /// A bundle's Info.plist as it was read, for the bundle cache.
        std::optional<FileStamp> infoStamp;
        std::optional<Bundle> bundle;
        /// The bundle's icon fitted; null where the icon theme draws the icon, which only the main
        /// thread can do.
        ImageRef icon;
    };

private:
    static Kind kindOf(const QString& path);
    static Source bundleSource(const std::optional<Bundle>& bundle);
    Source sourceOf(const QString& path);
    /// The theme icon that stands for a kind, where the file's own type does not choose it.
    static std::optional<QString> themeIconName(Kind kind);
    /// The bundle's icon file fitted to `pixelSize`; null without one. For any thread.
    static ImageRef fittedBundleIcon(const Source& source, int pixelSize);
    ImageRef render(const QString& path, const Source& source, int pixelSize);

    BundleCache& bundles_;
    std::map<std::pair<QString, int>, Entry> entries_;
    std::map<std::pair<QString, int>, ImageRef> namedIcons_;
    /// The theme's file icons by theme name and size.
    std::map<std::pair<QString, int>, ImageRef> themeIcons_;
};

} // namespace pilvo
