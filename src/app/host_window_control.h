#pragma once

namespace pilvo {

/// Installs window control on the host's window system (none without one). Call once on the main
/// thread, after the application object and the platform exist.
void installHostWindowControl();

} // namespace pilvo
