/*
 * Turns blocked termination signals into calls of the handler: a socket notifier watches the
 * signal descriptor and has `readPending` drain it when it becomes readable.
 */
#include "app/termination_signals.h"

#include "platform/termination_signal_set.h"

#include <pthread.h>

namespace pilvo {

void blockTerminationSignals() {
    const sigset_t set = terminationSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int)> handler)
    : descriptor_(std::make_shared<SignalDescriptor>(terminationSignalSet())), handler_(std::move(handler)) {
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_->descriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readPending(); });
}

// Members go in reverse order, so the notifier stops watching before this object's share of the
// descriptor is released.
TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readPending() {
    for (const int signal : descriptor_->readPending()) {
        handler_(signal);
    }
}

} // namespace pilvo
