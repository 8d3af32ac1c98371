#pragma once

#include "platform/image.h"
#include "platform/thumbnail_generator.h"
#include "platform/workspace.h"
#include "stacks/stack_entry.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace pilvo {

class FolderAccessStore;

/// The pictures of stack cards: a file's thumbnail, or the workspace icon of a folder or of a file
/// without one. Finished pictures are kept by path and modification time; requests for the same
/// file are merged; at most four thumbnails are made at a time, in the order asked for. A
/// thumbnail that takes longer than the time-out is given up: its work is cancelled, the file's
/// icon is delivered without being kept, and a late answer is dropped. Main thread only;
/// completions run on the main thread.
class StackThumbnailCache {
public:
    using Completion = std::function<void(const ImageRef& image)>;

    struct Dependencies {
        ThumbnailGenerator* generator = nullptr;
        Workspace* workspace = nullptr;
        /// Remembered folders the files are read through; null reads every file directly.
        FolderAccessStore* folderAccess = nullptr;
        std::chrono::milliseconds timeout{10000};
    };

    explicit StackThumbnailCache(Dependencies dependencies);
    ~StackThumbnailCache();
    StackThumbnailCache(const StackThumbnailCache&) = delete;
    StackThumbnailCache& operator=(const StackThumbnailCache&) = delete;

    /// Calls `completion` exactly once with the entry's picture: before returning when it is kept
    /// already, or for a folder when no request has to wait; otherwise later.
    void image(const StackEntry& entry, Completion completion);

    /// The kept picture of the entry, or null; starts no work.
    ImageRef cachedImage(const StackEntry& entry);

    /// The path, "|", and the modification time in seconds since 1970 with its fraction ("0.0"
    /// without one).
    static QString key(const StackEntry& entry);

    int activeRequests() const { return active_; }

    static constexpr int maximumActive = 4;
    static constexpr int pixelSide = 144;
    static constexpr int countLimit = 300;
    /// Every picture counts as one 144-pixel RGBA thumbnail.
    static constexpr int costPerImage = pixelSide * pixelSide * 4;
    static constexpr int costLimit = 64 * 1024 * 1024;

private:
    struct Flight {
        quint64 token = 0;
        std::shared_ptr<ThumbnailRequest> request;
    };

    void drain();
    void request(const QString& key, const StackEntry& entry);
    void answered(const QString& key, quint64 token, const QString& path, const std::optional<QImage>& image);
    void timedOut(const QString& key, quint64 token, const QString& path);
    enum class Keep { yes, no };
    void finish(const QString& key, const ImageRef& image, bool wasActive, Keep keep = Keep::yes);
    ImageRef icon(const QString& path);

    Dependencies dependencies_;
    QCache<QString, ImageRef> cache_;
    QHash<QString, std::vector<Completion>> pending_;
    std::deque<std::pair<QString, StackEntry>> queued_;
    int active_ = 0;
    QHash<QString, Flight> flights_;
    quint64 nextToken_ = 1;
    /// Owns the time-out timers, so none fires after the cache is gone.
    QObject timers_;
    /// Answers from the generator's threads reach the cache only while this lives.
    std::shared_ptr<StackThumbnailCache*> self_;
};

} // namespace pilvo
