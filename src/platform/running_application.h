#pragma once

#include "platform/image.h"

#include <QString>
#include <optional>
#include <sys/types.h>

namespace pilvo {

enum class ActivationPolicy { regular, accessory, prohibited };

/// A snapshot of one running application as the workspace reports it.
struct RunningApplication {
    pid_t processIdentifier = 0;
    std::optional<QString> bundleIdentifier;
    /// The path of the application's bundle folder, when it runs from one.
    std::optional<QString> bundleURL;
    std::optional<QString> executableURL;
    std::optional<QString> localizedName;
    /// The application's own icon; the same handle while the bundle's icon file is unchanged.
    ImageRef icon;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isTerminated = false;
    bool isActive = false;
    bool isHidden = false;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

} // namespace pilvo
