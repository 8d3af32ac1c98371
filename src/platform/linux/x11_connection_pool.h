#pragma once

#include "platform/linux/x11_connection.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace pilvo {

/// One X connection per calling thread, opened on the thread's first call and kept while the
/// pool lives, so that no connection is ever shared between threads.
class X11ConnectionPool {
public:
    /// The calling thread's connection; null when the display cannot be reached.
    X11Connection* current();

private:
    std::mutex mutex_;
    std::map<std::thread::id, std::unique_ptr<X11Connection>> connections_;
};

} // namespace pilvo
