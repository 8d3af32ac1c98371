#pragma once

#include "platform/panel_windows.h"

#include <QWidget>
#include <cstdint>
#include <optional>

namespace pilvo {

class DockView;

/// The borderless, translucent tool window that carries one dock view at the bottom of a screen.
/// It takes keyboard focus only in keyboard mode; outside it, clicks on the dock never activate
/// the program.
class DockPanel : public QWidget {
public:
    /// `panels` (null without a window system) must outlive the panel. The overlay for full-screen
    /// spaces bypasses the window manager, so that it can be raised over a full-screen window.
    explicit DockPanel(PanelWindows* panels, bool fullScreenOverlay = false);

    /// The view shown in the panel, filling it; owned by the panel.
    void setContent(DockView* view);
    DockView* content() const { return content_; }

    /// True while the dock is driven from the keyboard; the panel may then take focus.
    bool keyboardMode() const { return keyboardMode_; }

    /// Takes the keyboard, remembering the window that had it.
    void beginKeyboardMode();

    /// Gives the keyboard back to the window that had it before `beginKeyboardMode`, or to no
    /// window when that one has gone. Nothing outside keyboard mode.
    void endKeyboardMode();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setKeyboardMode(bool on);
    void resignKey();

    PanelWindows* panels_;
    DockView* content_ = nullptr;
    bool keyboardMode_ = false;
    std::optional<std::uint64_t> previousFocus_;
};

} // namespace pilvo
