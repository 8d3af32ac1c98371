#pragma once

namespace pilvo {

/// Lets the toolkit describe the stack's grid cards and fan containers with the stack's own
/// accessibility classes; safe to call repeatedly.
void installStackAccessibility();

} // namespace pilvo
