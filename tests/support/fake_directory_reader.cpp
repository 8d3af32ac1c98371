/*
 * Answers listings from per-path scripts under one mutex, so a test can script results while
 * another thread lists. A held `list` looks up its path only after `release`, so whatever is set
 * meanwhile still counts.
 */
#include "support/fake_directory_reader.h"

#include "core/error.h"

#include <cerrno>

namespace pilvo {

void FakeDirectoryReader::setItems(const QString& path, std::vector<DirectoryItem> items) {
    const std::lock_guard lock(mutex_);
    errors_.remove(path);
    items_.insert(path, std::move(items));
}

void FakeDirectoryReader::setError(const QString& path, int errnum) {
    const std::lock_guard lock(mutex_);
    // `list` looks at the items first, so a list left here would hide the error.
    items_.remove(path);
    errors_.insert(path, errnum);
}

void FakeDirectoryReader::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeDirectoryReader::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

int FakeDirectoryReader::listCalls() const {
    const std::lock_guard lock(mutex_);
    return listCalls_;
}

std::vector<DirectoryItem> FakeDirectoryReader::list(const QString& path) {
    std::unique_lock lock(mutex_);
    // Counted before the wait, so a test can see that a held listing has begun.
    ++listCalls_;
    released_.wait(lock, [this] { return !held_; });
    if (const auto items = items_.constFind(path); items != items_.constEnd()) {
        return *items;
    }
    throw Error::posix(errors_.value(path, ENOENT), path);
}

} // namespace pilvo
