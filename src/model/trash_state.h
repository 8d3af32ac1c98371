#pragma once

namespace pilvo {

/// Whether the user's Trash folders hold anything.
enum class TrashState { empty, full, unknown };

} // namespace pilvo
