#pragma once

#include "core/clock.h"
#include "core/geometry.h"
#include "platform/panel_windows.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace pilvo {

/// The borderless, translucent window of one stack. It stays above every window, the dock panels
/// included, on every desktop, outside task bars and pagers, and takes the keyboard while open. It
/// rises 18 points, grows from 94 % and fades in when it first shows, on the clock it is given.
class StackPanel : public QWidget {
public:
    /// `panels` (null without a window system) hands the panel the keyboard.
    StackPanel(const QString& title, const Clock& clock, PanelWindows* panels);
    ~StackPanel() override;

    /// Replaces the content by `view` (the panel owns it; the old one is deleted later, so that a
    /// view may replace itself from its own event handler) and puts the panel at `frame` (global
    /// coordinates, y down). A panel that was not visible shows, animated unless `reduceMotion`.
    void present(QWidget* view, const Rect& frame, bool reduceMotion);

    QWidget* content() const { return content_; }

    /// Drops the content (deleted later).
    void clearContent();

    /// Raises the panel and gives it the keyboard; for a moment after, the panel takes it back
    /// from a window manager that hands it elsewhere (as when a window that had it closes).
    void takeKeyboard();

    /// True while the appearance animation runs.
    bool isAnimating() const { return timer_.isActive(); }

    /// Moves the appearance animation to the clock's time; the timer calls it each frame.
    void animate();

    static constexpr double riseDistance = 18;
    static constexpr double riseSeconds = 0.18;
    /// The content's scale when the appearance begins; it grows to 1 over `riseSeconds`.
    static constexpr double startScale = 0.94;
    static constexpr double fadeSeconds = 0.16;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void giveKeyboard();
    /// Draws the content at `scale`; at 1 the content is drawn directly again.
    void scaleContent(double scale);

    const Clock& clock_;
    QPointer<QWidget> content_;
    Rect target_;
    double animationStart_ = 0;
    QTimer timer_;
    PanelWindows* panels_;
    /// Until this uptime the panel takes the keyboard back when it loses it.
    double keepKeyboardUntil_ = 0;
};

} // namespace pilvo
