#pragma once

#include "platform/mounted_volume.h"

#include <vector>

namespace pilvo {

/// The volumes mounted now (see `MountTable::volumes()`) whose mount point is a folder this user
/// can enter; a mount this user cannot reach holds none of this user's files. Throws `Error` when
/// the mount table cannot be read. Safe on any thread.
std::vector<MountedVolume> mountedVolumes();

} // namespace pilvo
