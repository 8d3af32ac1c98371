#pragma once

#include <QString>
#include <optional>

namespace pilvo::DockBadge {

/// The longest badge label kept, in user-perceived characters.
inline constexpr int maximumLabelLength = 64;

/// Cleans an application's raw badge label: white space and line breaks trimmed from both ends;
/// nothing for no text, empty text or "0"; otherwise at most `maximumLabelLength` user-perceived
/// characters.
std::optional<QString> label(const std::optional<QString>& raw);

/// The text a badge shows for a cleaned label: "999+" for a whole decimal number above 999 (ASCII
/// digits with an optional sign, fitting a signed 64-bit integer); a text of fewer than five
/// user-perceived characters unchanged; otherwise its first three characters and "…".
QString display(const QString& badge);

} // namespace pilvo::DockBadge
