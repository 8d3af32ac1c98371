#include <QApplication>
#include <gtest/gtest.h>

// Every test executable runs with an application object, as the program does, so that timers,
// socket notifiers, images and widgets work; QT_QPA_PLATFORM=offscreen is set by CTest.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
