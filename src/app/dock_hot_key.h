#pragma once

#include "platform/hot_key_service.h"

#include <functional>
#include <memory>

namespace pilvo {

/// The program's Control+Alt+D: registered at construction (which throws `HotKeyError` when the
/// chord cannot be had), runs its handler on the main thread at each press, and is given back by
/// `unregister()` or destruction.
class DockHotKey {
public:
    DockHotKey(HotKeyService& service, std::function<void()> handler);

    /// Gives the chord back; the object stays inert. A second call does nothing.
    void unregister() { registration_.reset(); }

    bool isRegistered() const { return registration_ != nullptr; }

private:
    std::unique_ptr<HotKeyRegistration> registration_;
};

} // namespace pilvo
