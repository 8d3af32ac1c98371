#pragma once

#include <QWidget>

namespace pilvo {

class DockView;

/// The borderless, translucent tool window that carries one dock view at the bottom of a screen.
/// It takes keyboard focus only in keyboard mode; outside it, clicks on the dock never activate
/// the program.
class DockPanel : public QWidget {
public:
    DockPanel();

    /// The view shown in the panel, filling it; owned by the panel.
    void setContent(DockView* view);
    DockView* content() const { return content_; }

    /// True while the dock is driven from the keyboard; the panel may then take focus.
    bool keyboardMode() const { return keyboardMode_; }
    void setKeyboardMode(bool on);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void resignKey();

    DockView* content_ = nullptr;
    bool keyboardMode_ = false;
};

} // namespace pilvo
