#include "dock/dock_panel.h"

#include "dock/dock_view.h"
#include "platform/platform.h"

#include <QEvent>
#include <QWindow>

namespace pilvo {

// Staying on top is set at construction: setting it later makes the toolkit replace the native
// window, which drops the dock-panel properties the platform put on it.
DockPanel::DockPanel()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Pilvo"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void DockPanel::setContent(DockView* view) {
    content_ = view;
    view->setParent(this);
    view->setGeometry(rect());
}

void DockPanel::setKeyboardMode(bool on) {
    keyboardMode_ = on;
    const auto& panels = Platform::current().panelWindows;
    if (panels && windowHandle() != nullptr) {
        panels->setAcceptsFocus(*windowHandle(), on);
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

void DockPanel::resignKey() {
    if (keyboardMode_) {
        setKeyboardMode(false);
    }
    // Whatever took the focus away, the next frame drops the keyboard highlight.
    if (content_ != nullptr) {
        content_->setKeyboardIndex(std::nullopt);
    }
}

} // namespace pilvo
