#pragma once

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
};

} // namespace pilvo
