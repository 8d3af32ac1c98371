#pragma once

#include <chrono>
#include <functional>

namespace pilvo {

/// Runs the event loop until `condition` holds; false when `deadline` passes first. The deadline
/// only stops a broken test, it is no timing claim.
[[nodiscard]] bool waitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds deadline = std::chrono::seconds(10));

} // namespace pilvo
