#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pilvo {

/// One thumbnail being made. Cancelling it stops its work (a helper program making it is killed)
/// and its answer is not delivered. Thread-safe.
class ThumbnailRequest {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

/// Makes small pictures of files' contents.
class ThumbnailGenerator {
public:
    /// Gets the thumbnail, or none when none can be made; runs on a thread of the generator's.
    using Completion = std::function<void(std::optional<QImage>)>;

    virtual ~ThumbnailGenerator() = default;

    /// Starts making a thumbnail of the file at `path` that fits a square of `pixelSide` pixels.
    /// `completion` runs once, unless the request is cancelled first. The base makes none: it logs
    /// that thumbnails are not supported and answers none at once.
    virtual std::shared_ptr<ThumbnailRequest> generate(const QString& path, int pixelSide,
                                                       Completion completion);
};

} // namespace pilvo
