#pragma once

#include <QString>

namespace pilvo {

/// Whether the user's Trash folders hold anything.
enum class TrashState { empty, full, unknown };

/// The state's raw value: "empty", "full" or "unknown".
inline QString rawValue(TrashState state) {
    switch (state) {
    case TrashState::empty:
        return QStringLiteral("empty");
    case TrashState::full:
        return QStringLiteral("full");
    case TrashState::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace pilvo
