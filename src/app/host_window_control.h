#pragma once

#include "platform/platform.h"
#include "windows/window_control_services.h"

namespace pilvo {

/// Window control on the host's window system (no accessibility without one). Call on the main
/// thread, after the application object exists.
WindowControlServices hostWindowControl(const Platform& platform);

} // namespace pilvo
