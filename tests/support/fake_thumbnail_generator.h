#pragma once

#include "platform/thumbnail_generator.h"

#include <mutex>
#include <vector>

namespace pilvo {

/// A thumbnail generator that answers only when told to: every request is recorded, and
/// `answer()` completes one of them on the calling thread (unless it was cancelled).
class FakeThumbnailGenerator final : public ThumbnailGenerator {
public:
    struct Request {
        QString path;
        int pixelSide = 0;
        Completion completion;
        std::shared_ptr<ThumbnailRequest> handle;
    };

    /// Answers request `index` with `image`; false when it was cancelled or answered before.
    bool answer(std::size_t index, std::optional<QImage> image);

    std::size_t requestCount() const;
    Request request(std::size_t index) const;

    std::shared_ptr<ThumbnailRequest> generate(const QString& path, int pixelSide,
                                               Completion completion) override;

private:
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<bool> answered_;
};

} // namespace pilvo
