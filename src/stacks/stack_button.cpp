#include "stacks/stack_button.h"

namespace pilvo {

StackButton::StackButton(const QString& title, std::function<void()> handler, QWidget* parent)
    : QPushButton(title, parent), handler_(std::move(handler)) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] { invoke(); });
}

void StackButton::invoke() {
    // The handler may close the stack and with it the button; run a copy.
    const std::function<void()> handler = handler_;
    if (handler) {
        handler();
    }
}

void StackButton::makePlain(double pointSize, QFont::Weight weight) {
    setFlat(true);
    QFont font = this->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    setFont(font);
    setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent; }"));
}

} // namespace pilvo
