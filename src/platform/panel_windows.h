#pragma once

#include <QRegion>

class QWindow;

namespace pilvo {

/// Window-system properties of the dock's own panels.
class PanelWindows {
public:
    virtual ~PanelWindows() = default;

    /// Marks `window` as a dock panel: dock window type, above other windows, on every desktop,
    /// skipped by task bars and pagers. Call before the window is first shown.
    virtual void configureDockPanel(QWindow& window) = 0;

    /// Limits where `window` takes pointer input to `region` (window coordinates, y down); clicks
    /// elsewhere reach the windows behind it. An empty region passes every click through.
    virtual void setInputRegion(QWindow& window, const QRegion& region) = 0;

    /// Lets `window` take keyboard focus (keyboard navigation) or refuse it again.
    virtual void setAcceptsFocus(QWindow& window, bool accepts) = 0;
};

} // namespace pilvo
