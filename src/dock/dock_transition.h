#pragma once

namespace pilvo {

/// A running membership animation: entries came or went.
struct DockTransition {
    /// System uptime in seconds when the entry list changed.
    double started = 0;
    /// The new list has fewer entries than the old one (the shorter animation).
    bool closing = false;

    friend bool operator==(const DockTransition&, const DockTransition&) = default;
};

} // namespace pilvo
