#pragma once

#include "core/geometry.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace pilvo {

/// The rounded title pill shown above the hovered tile. A child of the dock view; it never takes
/// the mouse and is no accessibility element. Starts hidden.
class DockHoverLabel : public QWidget {
public:
    explicit DockHoverLabel(QWidget* dockView);

    using QWidget::show;

    /// Shows `text` in a pill above the tile frame `above`, kept inside `within` (both in the dock
    /// view's coordinates, y up; `within` is the view's bounds).
    void show(const QString& text, const Rect& above, const Rect& within);

    const QString& text() const { return text_; }

    /// Where the pill was last placed (dock view coordinates, y up).
    const Rect& dockFrame() const { return dockFrame_; }

    /// The pill's frame for a text `textWidth` points wide: centred over `tile`, kept
    /// `sideInset` inside `bounds` (the right limit winning when both cannot hold), `tileGap`
    /// above the tile but never closer than `topInset` to the top of `bounds`.
    static Rect frame(double textWidth, const Rect& tile, const Rect& bounds);

    /// The width the pill gives `text`.
    double textWidth(const QString& text) const;

    /// Draws the pill where it sits in the dock view with `painter`, which paints the view; for a
    /// view that draws itself past the toolkit.
    void drawInView(QPainter& painter);

    static constexpr double height = 26;
    static constexpr double cornerRadius = 13;
    static constexpr double sideInset = 10;
    static constexpr double tileGap = 10;
    static constexpr double topInset = 4;
    /// Room around the text: 12 on each side.
    static constexpr double textPadding = 24;
    static constexpr int fontPixelSize = 14;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Draws the pill and its text into `picture_` if anything it shows changed since.
    void updatePicture();

    QString text_;
    // Measured when the text or the font changes, not on every frame the label follows a tile.
    double textWidth_ = 0;
    Rect dockFrame_;
    // The label as last drawn, kept because the dock repaints it with every frame under it.
    QImage picture_;
    QString pictureText_;
    QColor pictureBackdrop_;
    QColor pictureTextColour_;
};

} // namespace pilvo
