#pragma once

#include "platform/appearance.h"

#include <QString>
#include <array>
#include <optional>

namespace pilvo {

/// The dock's colour scheme setting.
enum class DockAppearance { light, dark, automatic };

inline constexpr std::array<DockAppearance, 3> allDockAppearances{DockAppearance::light, DockAppearance::dark,
                                                                  DockAppearance::automatic};

QString rawValue(DockAppearance appearance);

/// The case whose raw value is exactly `text`; none for any other text.
std::optional<DockAppearance> dockAppearanceFromRawValue(const QString& text);

/// Whether the dock draws dark under the system's effective appearance (none: it matches neither).
bool isDark(DockAppearance appearance, std::optional<SystemAppearance> system);

} // namespace pilvo
