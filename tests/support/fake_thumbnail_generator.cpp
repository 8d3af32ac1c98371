/*
 * Stores thumbnail requests under a mutex and completes one by index when asked, with `requests_`
 * and `answered_` growing in step so that one index serves both.
 */
#include "support/fake_thumbnail_generator.h"

namespace pilvo {

bool FakeThumbnailGenerator::answer(std::size_t index, std::optional<QImage> image) {
    Completion completion;
    {
        const std::lock_guard lock(mutex_);
        if (index >= requests_.size() || answered_[index] || requests_[index].handle->isCancelled()) {
            return false;
        }
        answered_[index] = true;
        completion = requests_[index].completion;
    }
    // Runs outside the lock, since a completion that calls `generate()` or `requestCount()` would
    // otherwise lock the same mutex twice.
    completion(std::move(image));
    return true;
}

std::size_t FakeThumbnailGenerator::requestCount() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

FakeThumbnailGenerator::Request FakeThumbnailGenerator::request(std::size_t index) const {
    const std::lock_guard lock(mutex_);
    // Returns a copy, so a later `generate()` that grows the vector can't invalidate it; an index
    // out of range throws.
    return requests_.at(index);
}

std::shared_ptr<ThumbnailRequest> FakeThumbnailGenerator::generate(const QString& path, int pixelSide,
                                                                   Completion completion) {
    auto handle = std::make_shared<ThumbnailRequest>();
    const std::lock_guard lock(mutex_);
    requests_.push_back({path, pixelSide, std::move(completion), handle});
    answered_.push_back(false);
    return handle;
}

} // namespace pilvo
