#pragma once

#include "platform/hot_key_service.h"
#include "platform/linux/x11_connection.h"

#include <memory>

namespace pilvo {

/// Key chords as passive key grabs on the root window, on a connection of each registration's
/// own, one grab per combination of the lock modifiers (Num Lock, Caps Lock) so the chord works
/// whichever are on. A grab another client holds fails the registration with
/// `HotKeyError::alreadyTakenStatus`; without an X11 display every registration fails with
/// `HotKeyError::unavailableStatus`.
class HotKeyServiceX11 final : public HotKeyService {
public:
    /// The service of the toolkit's display: available only when the toolkit runs on X11.
    static std::unique_ptr<HotKeyServiceX11> create();

    /// Grabs on $DISPLAY when `available`; otherwise every registration fails.
    explicit HotKeyServiceX11(bool available) : available_(available) {}

    /// Registrations are made and used on the main thread.
    std::unique_ptr<HotKeyRegistration> registerDockChord(std::function<void()> pressed) override;

private:
    bool available_;
};

} // namespace pilvo
