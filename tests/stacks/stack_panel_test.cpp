#include "stacks/stack_panel.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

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

} // namespace
} // namespace pilvo
