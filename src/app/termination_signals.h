#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace pilvo {

/// Blocks SIGTERM and SIGINT in the calling thread, so that every thread started afterwards
/// inherits the mask; the signals are then read only through `TerminationSignals`. Call first
/// thing in main, before any thread exists.
void blockTerminationSignals();

/// Delivers SIGTERM and SIGINT on the main loop through a signalfd.
class TerminationSignals {
public:
    /// `handler` gets the signal number. Throws `Error` when the signalfd cannot be made.
    explicit TerminationSignals(std::function<void(int)> handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void readPending();

    int descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> handler_;
};

} // namespace pilvo
