#pragma once

#include "core/geometry.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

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
    /// One drawing of the pill and what it shows.
    struct Picture {
        QImage image;
        QString text;
        QColor backdrop;
        QColor textColour;

        bool shows(const QString& shownText, const QColor& shownBackdrop, const QColor& shownTextColour,
                   QSize pixels, double ratio) const;
    };

    /// Puts the drawing of what the label shows now first in `pictures_`, drawn if none is kept.
    void updatePicture();
    QImage drawPicture(const QColor& backdrop, const QColor& textColour, QSize pixels, double ratio) const;

    /// The drawings kept: the pointer moving along the dock shows the same few titles again and again.
    static constexpr std::size_t keptPictures = 8;

    QString text_;
    // Measured when the text or the font changes, not on every frame the label follows a tile.
    double textWidth_ = 0;
    Rect dockFrame_;
    // The latest first; the first is the label as last drawn, repainted with every frame under it.
    std::vector<Picture> pictures_;
};

} // namespace pilvo
