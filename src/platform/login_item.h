#pragma once

namespace pilvo {

/// Whether the program starts when the user logs in. Main thread only.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    /// True when the program is registered to start at login and that is not turned off.
    virtual bool isEnabled() const = 0;

    /// Registers the program to start at login. Throws `Error` on failure.
    virtual void registerItem() = 0;

    /// Stops the program from starting at login; nothing to do when it does not. Throws `Error`
    /// on failure.
    virtual void unregisterItem() = 0;
};

} // namespace pilvo
