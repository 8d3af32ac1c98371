#pragma once

#include "platform/linux/file_descriptor.h"

#include <chrono>
#include <csignal>
#include <vector>

namespace pilvo {

/// A signalfd for signals this process blocks, so that they are read instead of delivered. The
/// host's blocking waits poll it as well, so that such a signal cuts them short.
class SignalDescriptor {
public:
    /// Throws `Error::posix` when the descriptor cannot be made.
    explicit SignalDescriptor(const sigset_t& signals);

    int descriptor() const { return descriptor_.get(); }

    /// Whether a signal waits to be read; reads nothing.
    bool isPending() const;

    /// Reads every waiting signal, in order of arrival.
    std::vector<int> readPending();

private:
    FileDescriptor descriptor_;
};

enum class WaitResult { ready, timedOut, interrupted };

/// Waits at most `timeout` for `descriptor` to become readable, or, when `interruption` is given,
/// until a signal waits there (which is left to be read).
WaitResult waitReadable(int descriptor, std::chrono::milliseconds timeout,
                        const SignalDescriptor* interruption);

} // namespace pilvo
