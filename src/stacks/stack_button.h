#pragma once

#include <QPushButton>
#include <functional>

namespace pilvo {

/// A push button that runs a stored closure when clicked. Callers set its frame, font and look.
class StackButton : public QPushButton {
public:
    StackButton(const QString& title, std::function<void()> handler, QWidget* parent = nullptr);

    /// Runs the handler.
    void invoke();

    /// A borderless button with white text of `pointSize` points and `weight`.
    void makePlain(double pointSize, QFont::Weight weight = QFont::Normal);

private:
    std::function<void()> handler_;
};

} // namespace pilvo
