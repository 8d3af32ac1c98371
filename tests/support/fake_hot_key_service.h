#pragma once

#include "platform/hot_key_service.h"

#include <optional>

namespace pilvo {

/// Key chords for tests: a registration holds the chord until it is destroyed, `press()` plays a
/// press, and a scripted status makes the next registrations fail as the real ones do.
class FakeHotKeyService final : public HotKeyService {
public:
    std::unique_ptr<HotKeyRegistration> registerDockChord(std::function<void()> pressed) override;

    /// Runs the live registration's handler; false when none is registered.
    bool press();

    bool isRegistered() const { return registered_ != nullptr; }

    /// Registrations fail at `stage` with `status` from now on; none lets them succeed again.
    void failWith(std::optional<std::pair<QString, int>> failure) { failure_ = std::move(failure); }

private:
    class Registration;

    Registration* registered_ = nullptr;
    std::optional<std::pair<QString, int>> failure_;
};

} // namespace pilvo
