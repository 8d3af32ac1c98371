/*
 * Finds the calling thread's connection under the lock, opening it if the entry is null; a failed
 * open leaves it null, so the next call tries again.
 */
#include "platform/linux/x11_connection_pool.h"

namespace pilvo {

X11Connection* X11ConnectionPool::current() {
    const std::lock_guard lock(mutex_);
    std::unique_ptr<X11Connection>& connection = connections_[std::this_thread::get_id()];
    if (!connection) {
        connection = X11Connection::open();
    }
    return connection.get();
}

} // namespace pilvo
