#pragma once

namespace pilvo {

/// True when the toolkit draws through the X server, so that its windows are X windows and its
/// screens the X server's monitors.
bool toolkitUsesX11();

} // namespace pilvo
