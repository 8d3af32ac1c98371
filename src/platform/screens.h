#pragma once

#include "core/geometry.h"
#include "core/notification_center.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QScreen;

namespace pilvo {

/// One screen as the dock sees it. Rectangles are in global coordinates with the origin at the top
/// left of the main display, y down, in points.
struct ScreenInfo {
    /// Stable while the display stays connected; 0 when the display has no number.
    std::uint32_t displayID = 0;
    /// The display's UUID text; empty when none can be made.
    QString displayUUID;
    Rect frame;
    /// The frame without what the system reserves (panels, menu bar).
    Rect visibleFrame;
    double backingScale = 1;
    /// The screen's maximum refresh rate in frames per second.
    double refreshRate = 60;
    /// The toolkit's screen object, for placing windows; owned by the toolkit.
    QScreen* screen = nullptr;
};

/// The screens, in the system's order (the main screen first).
class ScreenService {
public:
    virtual ~ScreenService() = default;

    virtual std::vector<ScreenInfo> screens() = 0;

    /// The description of one toolkit screen; none when it is not (or no longer) connected.
    virtual std::optional<ScreenInfo> info(const QScreen* screen) = 0;

    /// Posts `parametersChanged` on the main thread when screens are added, removed or rearranged.
    virtual NotificationCenter& notificationCenter() = 0;

    static inline const QString parametersChanged = QStringLiteral("ScreenParametersChanged");
};

} // namespace pilvo
