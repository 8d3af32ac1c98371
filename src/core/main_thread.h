#pragma once

#include <functional>

namespace pilvo {

/// Runs `work` on the main thread's event loop, after the current event (also when called from
/// the main thread). Does nothing once the application object is gone.
void dispatchToMain(std::function<void()> work);

/// True on the thread that created the application object (or, before one exists, on the
/// thread that first asked).
bool isMainThread();

} // namespace pilvo
