#pragma once

#include <QPainterPath>
#include <QWidget>

namespace pilvo {

/// The translucent rounded bubble behind the grid and the messages, with an arrow at its bottom
/// edge that points down at the dock tile.
class StackBubbleView : public QWidget {
public:
    explicit StackBubbleView(QSize size, QWidget* parent = nullptr);

    /// x of the arrow tip asked for, in the bubble's coordinates; kept clear of the corners.
    void setArrowX(double arrowX);
    double arrowX() const { return arrowX_; }

    /// The outline in the widget's coordinates: the rounded body and the arrow.
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double arrowX_ = 0;
};

} // namespace pilvo
