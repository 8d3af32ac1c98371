#include "dock/dock_panel.h"

#include "dock/dock_view.h"

#include <QEvent>
#include <QWindow>
#include <utility>

namespace pilvo {

// Staying on top is set at construction: setting it later makes the toolkit replace the native
// window, which drops the dock-panel properties the platform put on it. Window managers stack a
// focused full-screen window above every window they manage, docks included, so the overlay
// shown over full-screen spaces is one they do not manage.
DockPanel::DockPanel(PanelWindows* panels, bool fullScreenOverlay)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                           Qt::WindowStaysOnTopHint |
                           (fullScreenOverlay ? Qt::BypassWindowManagerHint : Qt::WindowType(0))),
      panels_(panels) {
    setWindowTitle(QStringLiteral("Pilvo"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void DockPanel::setContent(DockView* view) {
    content_ = view;
    view->setParent(this);
    view->setGeometry(rect());
}

void DockPanel::beginKeyboardMode() {
    if (!keyboardMode_) {
        previousFocus_ = panels_ != nullptr ? panels_->activeWindow() : std::nullopt;
    }
    setKeyboardMode(true);
    raise();
    activateWindow();
}

void DockPanel::endKeyboardMode() {
    if (!keyboardMode_) {
        return;
    }
    setKeyboardMode(false);
    if (panels_ != nullptr) {
        panels_->focusWindow(std::exchange(previousFocus_, std::nullopt));
    }
}

void DockPanel::setKeyboardMode(bool on) {
    keyboardMode_ = on;
    if (panels_ != nullptr && windowHandle() != nullptr) {
        panels_->setAcceptsFocus(*windowHandle(), on);
    }
}

void DockPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        resignKey();
    }
}

void DockPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_ != nullptr) {
        content_->setGeometry(rect());
    }
}

// Another window took the keyboard: it keeps it.
void DockPanel::resignKey() {
    previousFocus_.reset();
    if (keyboardMode_) {
        setKeyboardMode(false);
    }
    // Whatever took the focus away, the next frame drops the keyboard highlight.
    if (content_ != nullptr) {
        content_->setKeyboardIndex(std::nullopt);
    }
}

} // namespace pilvo
