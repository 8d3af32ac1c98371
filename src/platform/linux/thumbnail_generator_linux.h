#pragma once

#include "platform/linux/thumbnailer_entry.h"
#include "platform/process_launcher.h"
#include "platform/thumbnail_generator.h"

#include <QStringList>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace pilvo {

/// Thumbnails on Linux, made on a pool of its own: first from the desktop's shared thumbnail
/// cache when its entry was made from the file's current modification time, then with the
/// toolkit's image readers for the formats they read, then by the desktop thumbnailer for the
/// file's MIME type, started without a shell and killed when it runs too long or its request is
/// cancelled.
class LinuxThumbnailGenerator final : public ThumbnailGenerator {
public:
    struct Options {
        /// Folders searched for ".thumbnailer" files.
        QStringList thumbnailerFolders;
        /// The shared thumbnail cache ("$XDG_CACHE_HOME/thumbnails").
        QString cacheFolder;
        /// How long a thumbnailer may run.
        std::chrono::milliseconds helperTimeout{10000};
        int threads = 4;

        /// /usr/local/share/thumbnailers and /usr/share/thumbnailers, the user's cache folder.
        static Options standard();
    };

    LinuxThumbnailGenerator(std::shared_ptr<ProcessLauncher> launcher, Options options);
    /// Cancels the requests under way and waits for the pool.
    ~LinuxThumbnailGenerator() override;
    LinuxThumbnailGenerator(const LinuxThumbnailGenerator&) = delete;
    LinuxThumbnailGenerator& operator=(const LinuxThumbnailGenerator&) = delete;

    std::shared_ptr<ThumbnailRequest> generate(const QString& path, int pixelSide,
                                               Completion completion) override;

    /// The thumbnail itself, made on the calling thread.
    std::optional<QImage> make(const QString& path, int pixelSide, const ThumbnailRequest& request);

private:
    std::optional<QImage> fromSharedCache(const QString& path, const QString& uri, int pixelSide) const;
    static std::optional<QImage> fromImageReader(const QString& path, int pixelSide);
    std::optional<QImage> fromThumbnailer(const QString& path, const QString& uri, int pixelSide,
                                          const ThumbnailRequest& request);
    const ThumbnailerEntry* thumbnailer(const QString& path) const;

    std::shared_ptr<ProcessLauncher> launcher_;
    Options options_;
    std::vector<ThumbnailerEntry> thumbnailers_;
    QThreadPool pool_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<ThumbnailRequest>> requests_;
};

} // namespace pilvo
