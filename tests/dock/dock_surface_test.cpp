/*
 * Exercises the dock when it draws into a panel surface of its own, and its return to ordinary
 * widget painting when that fails. The fake surface keeps the current picture and a list of the
 * regions shown. Tests first open a dock at rest with the pointer on its middle tile; after a
 * further change they run a frame and then the event loop before reading the surface.
 */
#include "dock/dock_hover_label.h"
#include "dock_view_fixture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWindow>

namespace pilvo {
namespace {

class DockSurfaceTest : public DockViewFixture {
protected:
    DockView& openMagnifiedDock() {
        // Set before the dock opens, so that a surface is on offer when the panel first appears.
        panels->offersSurfaces = true;
        launch(QStringLiteral("Mail"));
        launch(QStringLiteral("Notes"));
        DockView& view = openDock().dockView();
        view.window()->show();
        QCoreApplication::processEvents();
        settle();
        // Read after the dock has settled, so the pointer lands on the middle tile's resting
        // place; the second settling lets the magnification finish.
        const Rect middle = view.frames()[view.frames().size() / 2];
        pointAt(view, Point{middle.midX(), middle.midY()});
        settle();
        // The pictures asked for in the rounds are drawn in the next turn of the event loop.
        QCoreApplication::processEvents();
        return view;
    }

    // The dock as the toolkit draws it, without the hover label (a widget of its own there).
    static QImage drawnByToolkit(DockView& view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paintDock(painter);
        return image;
    }

    static QImage withoutLabel(QImage image, const DockView& view) {
        QPainter painter(&image);
        // Source mode replaces the pixels, alpha included. Under the default mode, painting with a
        // transparent colour would leave the label as it was.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(view.hoverLabel().geometry(), Qt::transparent);
        return image;
    }
};

TEST_F(DockSurfaceTest, TheSurfaceShowsWhatTheToolkitWouldDrawAndTakesOverThePanel) {
    DockView& view = openMagnifiedDock();
    ASSERT_EQ(panels->surfaces.size(), 1u) << "the panel on screen got a surface";
    const FakePanelSurface& surface = *panels->surfaces.front();
    EXPECT_FALSE(view.window()->updatesEnabled()) << "the toolkit no longer paints the panel";
    ASSERT_FALSE(surface.shown.empty());
    ASSERT_FALSE(view.hoverLabel().isHidden());
    EXPECT_EQ(withoutLabel(surface.picture, view), withoutLabel(drawnByToolkit(view), view))
        << "the magnified dock, pixel for pixel";
    // Erasing the label area changes the picture, so the label had been drawn into the surface. It
    // also shows that the comparison above blanked something real.
    EXPECT_NE(withoutLabel(surface.picture, view), surface.picture) << "and the label over it";

    const std::size_t shows = surface.shown.size();
    // Moving to the first tile changes the magnification, which gives the next frame something to
    // draw.
    pointAt(view, Point{view.frames().front().midX(), view.frames().front().midY()});
    step();
    QCoreApplication::processEvents();
    ASSERT_GT(surface.shown.size(), shows);
    EXPECT_NE(surface.shown.back(), QRegion(view.rect())) << "a frame shows only what changed";
}

TEST_F(DockSurfaceTest, AWindowThatLostItsPictureIsSentItAgainWithoutDrawingOrClearingIt) {
    openMagnifiedDock();
    ASSERT_EQ(panels->surfaces.size(), 1u);
    FakePanelSurface& surface = *panels->surfaces.front();
    // A mark where the dock never draws: clearing the whole picture would wipe it.
    const QPoint corner(0, 0);
    // Confirms that the corner is empty, so the mark set next cannot be mistaken for part of the
    // dock.
    ASSERT_EQ(surface.picture.pixel(corner), 0u);
    surface.picture.setPixel(corner, qRgba(1, 2, 3, 255));
    const QImage before = surface.picture;
    surface.lost();
    // The picture is sent again from the event loop, so the loop has to run before the list of
    // regions is read.
    QCoreApplication::processEvents();
    ASSERT_FALSE(surface.shown.empty());
    EXPECT_EQ(surface.shown.back(), QRegion(surface.picture.rect())) << "all of it is shown again";
    EXPECT_EQ(surface.picture, before) << "as it was, untouched";
}

TEST_F(DockSurfaceTest, WithoutAPictureTheToolkitPaintsThePanelAgain) {
    DockView& view = openMagnifiedDock();
    ASSERT_EQ(panels->surfaces.size(), 1u);
    // The surface works until here. The pointer move below forces a new frame, which then meets
    // the failure.
    panels->surfaces.front()->failing = true;
    pointAt(view, Point{view.frames().front().midX(), view.frames().front().midY()});
    step();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.window()->updatesEnabled()) << "a dock that cannot draw itself is not left blank";
    // Counted after the fallback; the 30 further frames must not add to it, or a failing surface
    // would be retried again and again.
    const std::size_t made = panels->surfaces.size();
    for (int frame = 0; frame < 30; ++frame) {
        step();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(panels->surfaces.size(), made) << "no new surface is tried";
}

} // namespace
} // namespace pilvo
