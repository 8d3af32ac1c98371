#pragma once

#include <QGraphicsEffect>

namespace pilvo {

/// Draws a widget, its children included, scaled about its centre; a scale of 1 draws it as is.
class StackScaleEffect final : public QGraphicsEffect {
public:
    explicit StackScaleEffect(QObject* parent = nullptr);

    double scale() const { return scale_; }
    /// Repaints when the value changes.
    void setScale(double scale);

protected:
    void draw(QPainter* painter) override;

private:
    double scale_ = 1;
};

} // namespace pilvo
