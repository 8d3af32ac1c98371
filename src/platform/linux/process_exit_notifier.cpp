#include "platform/linux/process_exit_notifier.h"

#include "core/error.h"

namespace pilvo {

std::unique_ptr<ProcessExitNotifier> ProcessExitNotifier::create(pid_t pid, std::function<void()> onExit) {
    try {
        return std::make_unique<ProcessExitNotifier>(std::make_unique<LinuxProcessExitWatch>(pid),
                                                     std::move(onExit));
    } catch (const Error&) {
        return nullptr;
    }
}

ProcessExitNotifier::ProcessExitNotifier(std::unique_ptr<LinuxProcessExitWatch> watch,
                                         std::function<void()> onExit)
    : watch_(std::move(watch)), notifier_(watch_->descriptor(), QSocketNotifier::Read),
      onExit_(std::move(onExit)) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] {
        notifier_.setEnabled(false);
        // The owner usually destroys this object in the callback; run it after the notifier's
        // signal has returned. The call is dropped when the notifier is gone by then.
        QMetaObject::invokeMethod(
            &notifier_, [this] { onExit_(); }, Qt::QueuedConnection);
    });
}

} // namespace pilvo
