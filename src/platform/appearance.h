#pragma once

#include <functional>
#include <optional>

namespace pilvo {

enum class SystemAppearance { light, dark };

/// The desktop's colour scheme and motion setting.
class AppearanceService {
public:
    virtual ~AppearanceService() = default;

    /// The system's effective appearance; none when it matches neither light nor dark.
    virtual std::optional<SystemAppearance> effectiveAppearance() const = 0;

    /// True when the user asked for reduced motion.
    virtual bool reduceMotion() const = 0;

    /// Calls `changed` on the main thread whenever either answer changes; a host that cannot tell
    /// never calls it.
    void setOnChange(std::function<void()> changed) { changed_ = std::move(changed); }

protected:
    /// For hosts: an answer has just changed.
    void notifyChanged() const {
        if (changed_) {
            changed_();
        }
    }

private:
    std::function<void()> changed_;
};

} // namespace pilvo
