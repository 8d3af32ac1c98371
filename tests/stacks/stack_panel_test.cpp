/*
 * Checks how a StackPanel appears, with a clock that the tests move by hand. present puts content
 * and frame in place and starts the animation; after that a test advances the clock and calls
 * animate, which brings position, opacity and content scale to that moment. Nothing here waits for
 * real time.
 */
#include "stacks/stack_panel.h"
#include "support/fake_clock.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// Without autoFillBackground a plain child widget would not paint its palette colour. The widget
// has no parent yet; the caller has to hand it to a panel.
QWidget* filled(QSize size) {
    auto* content = new QWidget;
    content->resize(size);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::red);
    content->setPalette(palette);
    return content;
}

// Whether the panel shows its content at `point` (the content fills the panel when unscaled).
bool drawsAt(StackPanel& panel, QPoint point) {
    // The colour has to match exactly, so a blended edge pixel counts as not drawn. A grab leaves
    // out the window's opacity, which lets this work during the fade.
    return panel.grab().toImage().pixelColor(point) == QColor(Qt::red);
}

TEST(StackPanel, TheFirstShowingRisesAndFadesInOnTheClock) {
    FakeClock clock;
    StackPanel panel(QStringLiteral("Folder"), clock, nullptr);
    const Rect frame(100, 200, 300, 150);
    panel.present(new QWidget, frame, false);
    EXPECT_TRUE(panel.isAnimating());
    EXPECT_EQ(panel.geometry(), QRect(100, 218, 300, 150)) << "it starts 18 points lower";
    EXPECT_EQ(panel.windowOpacity(), 0);

    clock.advance(0.09);
    panel.animate();
    // Halfway values are checked as ranges, so the test does not fix the easing curve. At 0.19
    // seconds in all the animation has to be over.
    EXPECT_GT(panel.geometry().y(), 200);
    EXPECT_LT(panel.geometry().y(), 218);
    EXPECT_GT(panel.windowOpacity(), 0.5);

    clock.advance(0.1);
    panel.animate();
    EXPECT_FALSE(panel.isAnimating());
    EXPECT_EQ(panel.geometry(), QRect(100, 200, 300, 150));
    EXPECT_EQ(panel.windowOpacity(), 1);

    // New content in the visible panel takes its place without a second animation.
    panel.present(new QWidget, Rect(50, 100, 400, 250), false);
    EXPECT_FALSE(panel.isAnimating());
    EXPECT_EQ(panel.geometry(), QRect(50, 100, 400, 250));
    // No event loop runs here, so content queued for deletion would otherwise still be there when
    // the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(StackPanel, ReduceMotionShowsThePanelAtOnce) {
    FakeClock clock;
    StackPanel panel(QStringLiteral("Folder"), clock, nullptr);
    panel.present(new QWidget, Rect(100, 200, 300, 150), true);
    EXPECT_FALSE(panel.isAnimating());
    EXPECT_EQ(panel.geometry(), QRect(100, 200, 300, 150));
    EXPECT_EQ(panel.windowOpacity(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(StackPanel, TheContentGrowsFrom94PercentAsThePanelAppears) {
    FakeClock clock;
    StackPanel panel(QStringLiteral("Folder"), clock, nullptr);
    const QSize size(300, 150);
    panel.present(filled(size), Rect(100, 200, 300, 150), false);
    // At 94 % the content leaves 9 points free left and right and 4.5 above and below.
    EXPECT_TRUE(drawsAt(panel, QPoint(150, 75)));
    EXPECT_FALSE(drawsAt(panel, QPoint(5, 2)));

    // Content that replaces the first while the panel appears keeps growing with it.
    clock.advance(0.05);
    panel.present(filled(size), Rect(100, 200, 300, 150), false);
    // The margin has shrunk after 0.05 seconds, so this point lies nearer the corner than the one
    // before.
    EXPECT_FALSE(drawsAt(panel, QPoint(3, 1)));

    clock.advance(0.15);
    panel.animate();
    EXPECT_TRUE(drawsAt(panel, QPoint(1, 1)));
    EXPECT_EQ(panel.content()->graphicsEffect(), nullptr)
        << "the finished animation leaves the content as it is";

    StackPanel calm(QStringLiteral("Folder"), clock, nullptr);
    calm.present(filled(size), Rect(100, 200, 300, 150), true);
    EXPECT_TRUE(drawsAt(calm, QPoint(1, 1))) << "Reduce Motion shows it at full size at once";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace pilvo
