/*
 * Words the message of a failed chord registration and supplies the default service, which refuses
 * each request by throwing.
 */
#include "platform/hot_key_service.h"

#include "core/logger.h"

namespace pilvo {

namespace {

QString describe(const QString& stage, int status) {
    if (status == HotKeyError::alreadyTakenStatus) {
        return QStringLiteral("Control–Option–D is already assigned to another application. Change that "
                              "application's shortcut, then relaunch Pilvo to enable keyboard access.");
    }
    // `stage` is a verb phrase that completes "could not": "register Control–Option–D" with -50
    // reads "Pilvo could not register Control–Option–D (macOS error -50)."
    return QStringLiteral(
               "Pilvo could not %1 (macOS error %2). You can still open Pilvo from its menu bar icon.")
        .arg(stage)
        .arg(status);
}

} // namespace

// The base is built first, so the message is composed before `stage` is moved from.
HotKeyError::HotKeyError(QString stage, int status)
    : Error(describe(stage, status)), stage_(std::move(stage)), status_(status) {}

std::unique_ptr<HotKeyRegistration> HotKeyService::registerDockChord(std::function<void()>) {
    Logger(programSubsystem, QStringLiteral("HotKey"))
        .info(QStringLiteral("Key chords are not supported here."));
    throw HotKeyError(HotKeyError::installStage, HotKeyError::unavailableStatus);
}

} // namespace pilvo
