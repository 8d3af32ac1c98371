#include "stacks/stack_panel.h"

#include "stacks/stack_scale_effect.h"

#include <QKeyEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace pilvo {

namespace {

constexpr double keyboardHoldSeconds = 1;

} // namespace

// The window manager does not manage the panel: it stays above the dock panels (which it keeps
// above other windows), shows on every desktop and in no task bar, and the toolkit gives it the
// keyboard directly when it is activated.
StackPanel::StackPanel(const QString& title, const Clock& clock, PanelWindows* panels)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      clock_(clock), panels_(panels) {
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] { animate(); });
}

void StackPanel::takeKeyboard() {
    raise();
    keepKeyboardUntil_ = clock_.uptime() + keyboardHoldSeconds;
    giveKeyboard();
}

void StackPanel::giveKeyboard() {
    if (panels_ != nullptr && windowHandle() != nullptr) {
        panels_->giveKeyboard(*windowHandle());
    } else {
        activateWindow();
    }
}

void StackPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() &&
        clock_.uptime() < keepKeyboardUntil_) {
        giveKeyboard();
    }
}

StackPanel::~StackPanel() = default;

void StackPanel::clearContent() {
    if (content_) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
}

void StackPanel::present(QWidget* view, const Rect& frame, bool reduceMotion) {
    const bool wasVisible = isVisible();
    clearContent();
    content_ = view;
    view->setParent(this);
    view->move(0, 0);
    view->show();
    target_ = frame;
    if (!wasVisible) {
        if (reduceMotion) {
            setWindowOpacity(1);
        } else {
            animationStart_ = clock_.uptime();
            timer_.start();
        }
    }
    // Size and place in one step: a panel grown where the old content was could take the pointer.
    animate();
    if (!wasVisible) {
        show();
    }
    takeKeyboard();
    setFocus(Qt::ActiveWindowFocusReason);
}

void StackPanel::animate() {
    const double elapsed = std::max(clock_.uptime() - animationStart_, 0.0);
    double rise = 0;
    if (timer_.isActive()) {
        const double t = std::min(elapsed / riseSeconds, 1.0);
        const double eased = 1 - (1 - t) * (1 - t);
        rise = riseDistance * (1 - eased);
        setWindowOpacity(std::min(elapsed / fadeSeconds, 1.0));
        scaleContent(startScale + (1 - startScale) * eased);
        if (t >= 1) {
            timer_.stop();
            setWindowOpacity(1);
        }
    }
    const QRect geometry(
        static_cast<int>(std::lround(target_.minX())), static_cast<int>(std::lround(target_.minY() + rise)),
        static_cast<int>(std::lround(target_.width())), static_cast<int>(std::lround(target_.height())));
    setGeometry(geometry);
    setFixedSize(geometry.size());
}

// Content that replaces the old one during the animation takes over its scale.
void StackPanel::scaleContent(double scale) {
    if (!content_) {
        return;
    }
    if (scale >= 1) {
        content_->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = dynamic_cast<StackScaleEffect*>(content_->graphicsEffect());
    if (effect == nullptr) {
        effect = new StackScaleEffect;
        content_->setGraphicsEffect(effect);
    }
    effect->setScale(scale);
}

// Keys reach the stack through its controller's filter; whatever it leaves stops here.
void StackPanel::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

} // namespace pilvo
