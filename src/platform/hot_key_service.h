#pragma once

#include "core/error.h"

#include <QString>
#include <functional>
#include <memory>

namespace pilvo {

/// Why the dock's key chord could not be registered: the step that failed and its status. The
/// message is the text the user reads.
class HotKeyError : public Error {
public:
    HotKeyError(QString stage, int status);

    const QString& stage() const { return stage_; }
    int status() const { return status_; }

    static inline const QString installStage = QStringLiteral("install the shortcut handler");
    static inline const QString registerStage = QStringLiteral("register Control–Option–D");
    /// Another application holds the chord.
    static constexpr int alreadyTakenStatus = -9878;
    /// The window system offers no key chords (no X11 display).
    static constexpr int unavailableStatus = -50;

private:
    QString stage_;
    int status_;
};

/// A registered key chord; destroying it gives the chord back.
class HotKeyRegistration {
public:
    virtual ~HotKeyRegistration() = default;
};

/// System-wide key chords: the dock's Control+Alt+D (Alt stands for Option), whatever application
/// has the keyboard, and whatever lock keys (Num Lock, Caps Lock) are on.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;

    /// Registers Control+Alt+D; `pressed` runs on the main thread at every press while the returned
    /// registration lives. Throws `HotKeyError`. The default offers no chords: it logs that and
    /// throws with the install stage and `HotKeyError::unavailableStatus`.
    virtual std::unique_ptr<HotKeyRegistration> registerDockChord(std::function<void()> pressed);
};

} // namespace pilvo
