/*
 * Makes signals readable through a descriptor and lets a wait on another descriptor end early when
 * one arrives. The wait only polls the signal descriptor, so the signal stays queued until
 * `readPending` takes it.
 */
#include "platform/linux/signal_descriptor.h"

#include "core/error.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/signalfd.h>

namespace pilvo {

SignalDescriptor::SignalDescriptor(const sigset_t& signals)
    : descriptor_(::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC)) {
    if (!descriptor_.isValid()) {
        throw Error::posix(errno, QStringLiteral("Could not watch for termination signals"));
    }
}

bool SignalDescriptor::isPending() const {
    pollfd entry{descriptor_.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

std::vector<int> SignalDescriptor::readPending() {
    std::vector<int> signals;
    signalfd_siginfo info{};
    // The descriptor does not block, so the read fails once the queue is empty and the loop ends.
    while (::read(descriptor_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        signals.push_back(static_cast<int>(info.ssi_signo));
    }
    return signals;
}

WaitResult waitReadable(int descriptor, std::chrono::milliseconds timeout,
                        const SignalDescriptor* interruption) {
    // Fixed once, so that waits restarted after EINTR share the one timeout instead of each
    // starting it anew.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // `poll` skips an entry with a negative descriptor and leaves its `revents` at 0, so without
    // `interruption` the result is never `interrupted`.
    pollfd entries[2] = {{descriptor, POLLIN, 0},
                         {interruption ? interruption->descriptor() : -1, POLLIN, 0}};
    for (;;) {
        // Kept at 0 or above, because a negative timeout would make `poll` wait without end.
        const auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()),
                                   std::chrono::milliseconds(0));
        const int ready = ::poll(entries, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return WaitResult::timedOut;
        }
        // The signal wins: a wait cut short leaves the program to end.
        return entries[1].revents != 0 ? WaitResult::interrupted : WaitResult::ready;
    }
}

} // namespace pilvo
