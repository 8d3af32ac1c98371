#pragma once

#include "platform/platform.h"

namespace pilvo {

/// The services of the Linux host, emulating the user session the program expects.
Platform makeHostPlatform();

} // namespace pilvo
