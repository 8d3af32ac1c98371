#pragma once

#include <QString>
#include <optional>

namespace pilvo {

/// A mounted volume as the machine lists it.
struct MountedVolume {
    /// The mount point.
    QString path;
    /// Whether the volume is on this machine rather than on the network; none when unknown.
    std::optional<bool> isLocal;

    friend bool operator==(const MountedVolume&, const MountedVolume&) = default;
};

} // namespace pilvo
