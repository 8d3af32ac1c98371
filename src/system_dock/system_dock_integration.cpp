/*
 * Takes over the system Dock's preferences for this session, gives them back, and runs the
 * program's two recovery modes. Under the transaction's lock, taking over settles an earlier
 * backup, captures and saves the current values, waits for the helper's readiness line and then
 * writes the hiding values. The backup's token lets restore() tell this session's backup from
 * another's. A socket notifier on the helper's exit descriptor reports its end to the event loop,
 * and the saved values are restored if hiding is still on.
 */
#include "system_dock/system_dock_integration.h"

#include "core/integration_error.h"
#include "core/logger.h"
#include "core/notification_center.h"
#include "platform/termination_signal_set.h"
#include "system_dock/command_line_mode.h"
#include "system_dock/dock_integration_error.h"
#include "system_dock/dock_watchdog.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

namespace pilvo {

namespace {

// The 6 bytes of the readiness line fit within this limit.
constexpr std::size_t handshakeBytes = 16;
// enable() blocks its thread and keeps the transaction's lock while it waits this long for the
// helper.
constexpr std::chrono::milliseconds handshakeTimeout{3000};

void print(std::FILE* stream, const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The entry may have blocked these for the dock's signal handling; a recovery mode keeps their
// default actions so that it stays stoppable (the dock terminates a helper that failed to start).
void unblockTerminationSignals() {
    const sigset_t signals = terminationSignalSet();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

// Restores the backup without asking whether its owner still runs, unlike restore(). A missing
// backup counts as success and gives status 0.
int runRestoreMode(const DockPreferenceTransaction& transaction) {
    try {
        transaction.withLock([&] {
            if (const std::optional<DockPreferenceBackup> backup = transaction.readBackup()) {
                transaction.restore(*backup);
            }
        });
    } catch (const Error& error) {
        print(stderr, QStringLiteral("Pilvo restoration failed: ") + error.message());
        return 1;
    }
    print(stdout, QStringLiteral("Original system Dock preferences restored."));
    return 0;
}

int runWatchdogMode(const DockPreferenceTransaction& transaction, const CommandLineMode& mode) {
    // A dock killed during the handshake closes the pipe; the helper must keep watching, not die of
    // the write.
    std::signal(SIGPIPE, SIG_IGN);
    // Blocks until the watch is over. The status is 0 even when the backup did not match, so the
    // readiness line is what tells the starter that the watch began.
    DockWatchdog(transaction).runWatchdog(mode.ownerPID, mode.backupPath);
    return 0;
}

} // namespace

SystemDockIntegration::SystemDockIntegration(SystemDockServices services)
    : transaction_(std::move(services)) {
    if (!transaction_.services().files->exists(transaction_.backupPath())) {
        return;
    }
    try {
        transaction_.recoverStaleBackup();
    } catch (const Error& error) {
        // Construction goes on after a failure; a later enable() looks for the backup again in
        // takeOver().
        lastError_ = error.message();
        systemLog(QStringLiteral("Pilvo recovery: ") + error.message());
    }
}

SystemDockIntegration::~SystemDockIntegration() = default;

std::optional<int> SystemDockIntegration::handleWatchdogModeIfNeeded(int argc, char** argv,
                                                                     const SystemDockServices& services) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    const CommandLineMode mode = CommandLineMode::parse(arguments);
    if (mode.kind != CommandLineMode::Kind::dock) {
        unblockTerminationSignals();
    }
    switch (mode.kind) {
    case CommandLineMode::Kind::dock:
        return std::nullopt;
    case CommandLineMode::Kind::restore:
        return runRestoreMode(DockPreferenceTransaction(services));
    case CommandLineMode::Kind::watchdog:
        return runWatchdogMode(DockPreferenceTransaction(services), mode);
    }
    return std::nullopt;
}

void SystemDockIntegration::enable() {
    if (isEnabled_) {
        return;
    }
    try {
        transaction_.withLock([this] { takeOver(); });
    } catch (const Error& error) {
        lastError_ = error.message();
        throw;
    }
}

void SystemDockIntegration::takeOver() {
    // An earlier backup holds the user's own values. Capturing without restoring it first would
    // save the hiding values of a dead run as if they were the user's.
    if (const std::optional<DockPreferenceBackup> earlier = transaction_.readBackup()) {
        if (transaction_.isLiveOwner(*earlier)) {
            throw DockIntegrationError(
                QStringLiteral("Another Pilvo session already manages the system Dock."));
        }
        transaction_.restore(*earlier);
    }
    const DockPreferenceBackup captured = transaction_.capture();
    // The file must exist before the helper starts, because the helper checks its path and owner
    // against it, and before hiding, so that a crash in between leaves something to restore from.
    transaction_.writeBackup(captured);
    sessionToken_ = captured.token;
    try {
        watchdog_ = startWatchdog(captured);
        // Hiding waits until the helper has confirmed its watch, so a crash from here on has a
        // process ready to undo it.
        transaction_.setHidden();
    } catch (const Error& failure) {
        rollBack(captured, failure);
    }
    isEnabled_ = true;
    lastError_.reset();
}

void SystemDockIntegration::rollBack(const DockPreferenceBackup& captured, const Error& failure) {
    try {
        // This also runs when the helper failed to start, so the values put back may not have been
        // changed yet.
        transaction_.restore(captured);
    } catch (const Error& second) {
        throw DockIntegrationError(
            QStringLiteral("Could not enable Pilvo: %1 Restoration also needs attention: %2 The "
                           "original preferences remain saved at %3.")
                .arg(failure.message(), second.message(), transaction_.backupPath()));
    }
    // Called from the handler of `failure`: rethrow it with its own type.
    throw;
}

void SystemDockIntegration::restore() {
    // Without a backup there is nothing to give back, and no reason to wait for the lock.
    if (!transaction_.services().files->exists(transaction_.backupPath())) {
        forgetTakeOver();
        return;
    }
    try {
        transaction_.withLock([this] {
            const std::optional<DockPreferenceBackup> backup = transaction_.readBackup();
            if (!backup) {
                // The backup went away between the check above and getting the lock. This leaves
                // the lambda alone, and the call still ends as a success.
                return;
            }
            // Our own backup is restored although its owner is alive. One with another token is
            // restored only if its owner is gone.
            const bool ours = sessionToken_ && *sessionToken_ == backup->token;
            if (!ours && transaction_.isLiveOwner(*backup)) {
                throw DockIntegrationError(
                    QStringLiteral("The system Dock is managed by another running Pilvo session."));
            }
            transaction_.restore(*backup);
        });
    } catch (const Error& error) {
        lastError_ = error.message();
        throw;
    }
    // Not reached when restoring threw, so the enabled state and token stay in place for another
    // try.
    forgetTakeOver();
}

// Leaves watchdog_ set: when that helper ends later, watchdogEnded() finds hiding off and does
// nothing.
void SystemDockIntegration::forgetTakeOver() {
    isEnabled_ = false;
    sessionToken_.reset();
    lastError_.reset();
}

std::shared_ptr<ChildProcess> SystemDockIntegration::startWatchdog(const DockPreferenceBackup& backup) {
    const QString& executable = transaction_.services().helperExecutable;
    if (executable.isEmpty()) {
        throw DockIntegrationError(QStringLiteral("Could not locate the Pilvo recovery helper executable."));
    }
    std::shared_ptr<ChildProcess> helper = transaction_.services().launcher->start(
        executable,
        {QStringLiteral("--dock-watchdog"), QString::number(backup.ownerPID), transaction_.backupPath()});
    // Watch before asking whether it runs, so that an end right after the check is still seen.
    watchExit(helper);
    const std::optional<QByteArray> answer = helper->readOutput(handshakeBytes, handshakeTimeout);
    // A missing answer compares unequal to the line. The helper must also still be running, as it
    // could write the line and then end.
    const bool ready = answer == DockWatchdog::readinessLine && helper->isRunning();
    helper->closeOutput();
    if (!ready) {
        helper->terminate();
        throw DockIntegrationError(QStringLiteral(
            "The Dock recovery helper could not start. Your system Dock has not been hidden."));
    }
    return helper;
}

void SystemDockIntegration::watchExit(const std::shared_ptr<ChildProcess>& helper) {
    // Being a child of exitWatches_, the notifier goes away with this object, so its handler
    // cannot use a dangling `this`.
    auto* notifier =
        new QSocketNotifier(helper->exitWatch().descriptor(), QSocketNotifier::Read, &exitWatches_);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier, helper] {
        // deleteLater() waits for the event loop; disabling the notifier now stops a descriptor
        // that stays readable from firing again.
        notifier->setEnabled(false);
        notifier->deleteLater();
        helper->reap();
        // An earlier helper that ends after a restore and a new take-over must not undo it.
        if (helper == watchdog_) {
            watchdogEnded();
        }
    });
}

void SystemDockIntegration::watchdogEnded() {
    if (!isEnabled_) {
        return;
    }
    // Without a helper nothing would undo the hiding after a crash, so hiding ends here.
    try {
        restore();
    } catch (const Error& error) {
        // No caller can catch the error here, so it is posted. The longer text replaces the one
        // restore() stored.
        lastError_ = QStringLiteral("The recovery helper stopped: ") + error.message();
        postIntegrationError(*lastError_);
    }
}

} // namespace pilvo
