/*
 * Reads one inotify instance on a thread of its own and passes the watch number of each relevant
 * event to the handler. The thread sleeps on two descriptors: inotify for changes and an eventfd
 * that the destructor writes to end it. The handler therefore runs on the reader thread, and users
 * must move to their own thread themselves.
 */
#include "platform/linux/inotify_path_watches.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

namespace pilvo {

namespace {

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                        IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// Events about an entry of a watched folder that leave the folder's list of entries as it was.
constexpr std::uint32_t entryContentEvents = IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE;

// An event with a name (len > 0) concerns an entry of a watched folder. IN_MODIFY on an entry is
// dropped, but on a watched file itself, where len is 0, it is reported. IN_CREATE leaves a bit
// outside the mask and is reported as well.
bool reportable(const inotify_event& event) {
    if ((event.mask & IN_IGNORED) != 0) {
        return false; // the watch is gone; its cause was reported before
    }
    const bool aboutEntry = event.len > 0;
    return !(aboutEntry && (event.mask & ~(entryContentEvents | IN_ISDIR)) == 0);
}

} // namespace

std::unique_ptr<InotifyPathWatches> InotifyPathWatches::create(Handler handler) {
    FileDescriptor inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!inotify.isValid() || !wake.isValid()) {
        return nullptr;
    }
    return std::make_unique<InotifyPathWatches>(std::move(inotify), std::move(wake), std::move(handler));
}

// The thread starts in the last initializer and uses the other members at once, so reader_ must
// stay declared after them.
InotifyPathWatches::InotifyPathWatches(FileDescriptor inotify, FileDescriptor wake, Handler handler)
    : inotify_(std::move(inotify)), wake_(std::move(wake)), handler_(std::move(handler)),
      reader_([this] { read(); }) {}

InotifyPathWatches::~InotifyPathWatches() {
    const std::uint64_t one = 1;
    // Wakes the poll in read(). The join must finish before the descriptors close, and the handler
    // must not destroy this object, as the thread would then join itself.
    while (::write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    reader_.join();
}

int InotifyPathWatches::add(const QString& path) {
    const int watch = ::inotify_add_watch(inotify_.get(), QFile::encodeName(path).constData(), watchedEvents);
    // Failure is the negated errno, so callers test for a value below 0.
    return watch >= 0 ? watch : -errno;
}

void InotifyPathWatches::remove(int watch) {
    ::inotify_rm_watch(inotify_.get(), watch);
}

void InotifyPathWatches::read() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    std::array<pollfd, 2> sources{pollfd{inotify_.get(), POLLIN, 0}, pollfd{wake_.get(), POLLIN, 0}};
    while (true) {
        if (::poll(sources.data(), sources.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before inotify, so stopping wins over changes still unread.
        if (sources[1].revents != 0) {
            return;
        }
        const long length = ::read(inotify_.get(), buffer.data(), buffer.size());
        if (length > 0) {
            report(buffer.data(), length);
        } else if (length < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
    }
}

void InotifyPathWatches::report(const char* buffer, long length) const {
    for (long offset = 0; offset < length;) {
        inotify_event event{};
        // Copies only the fixed header; the name after it is skipped through event.len.
        std::memcpy(&event, buffer + offset, sizeof event);
        offset += static_cast<long>(sizeof event + event.len);
        // The kernel dropped events and cannot say whose, so all watches are reported as changed.
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            handler_(allWatches);
        } else if (reportable(event)) {
            handler_(event.wd);
        }
    }
}

} // namespace pilvo
