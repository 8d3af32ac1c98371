/*
 * Runs the stop action on destruction; an empty one is skipped, since calling it would throw.
 */
#include "model/folder_access_lease.h"

namespace pilvo {

FolderAccessLease::FolderAccessLease(QString url, std::function<void()> stop)
    : url_(std::move(url)), stop_(std::move(stop)) {}

FolderAccessLease::~FolderAccessLease() {
    if (stop_) {
        stop_();
    }
}

} // namespace pilvo
