#pragma once

#include "platform/linux/signal_descriptor.h"

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace pilvo {

/// Blocks the termination signals (`terminationSignalSet()`) in the calling thread, so that every
/// thread started afterwards inherits the mask; the signals are then read only through
/// `TerminationSignals`. Call first thing in main, before any thread exists.
void blockTerminationSignals();

/// Delivers the termination signals on the main loop through a signalfd. Made before anything of
/// the launch can block, so that a signal that comes meanwhile waits there, cuts the host's waits
/// short (`descriptor()`) and is handled as soon as the loop runs, a modal alert's included.
class TerminationSignals {
public:
    /// `handler` gets the signal number. Throws `Error` when the signalfd cannot be made.
    explicit TerminationSignals(std::function<void(int)> handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /// For the host's blocking waits.
    std::shared_ptr<const SignalDescriptor> descriptor() const { return descriptor_; }

    /// Whether a signal came that the handler has not yet been given.
    bool isPending() const { return descriptor_->isPending(); }

private:
    void readPending();

    std::shared_ptr<SignalDescriptor> descriptor_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> handler_;
};

} // namespace pilvo
