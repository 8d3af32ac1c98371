#pragma once

#include "platform/panel_surface.h"

#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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

    /// The window that has the keyboard now (the window manager's active window); none when no
    /// window has it or the window system cannot tell. The default cannot tell.
    virtual std::optional<std::uint64_t> activeWindow();

    /// Gives the keyboard to `window` when it still exists, else to no window. The default only
    /// logs that it is not supported.
    virtual void focusWindow(std::optional<std::uint64_t> window);

    /// Gives the keyboard to `window`, a window of this program that the window manager does not
    /// manage (a pop-up), at once and whatever asked for it before. The default activates it the
    /// toolkit's way.
    virtual void giveKeyboard(QWindow& window);

    /// Keeps other programs' maximised windows out of `band`, a strip along the bottom of a
    /// screen in the window system's pixels (origin top left of the whole display), or gives
    /// that room back (none). The default only logs that it is not supported.
    virtual void reserveBottomBand(QWindow& window, const std::optional<QRect>& band);

    /// A surface for `window`, shown on screen, to draw itself into past the toolkit's painting;
    /// `lost` is called whenever the window must be drawn whole again. Null when the window system
    /// offers none: the toolkit paints the window. The default offers none.
    virtual std::unique_ptr<PanelSurface> createSurface(QWindow& window, std::function<void()> lost);
};

} // namespace pilvo
