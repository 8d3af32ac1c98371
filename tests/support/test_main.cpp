#include <QApplication>
#include <gtest/gtest.h>

// Every test executable runs with an application object, as the program does, so that timers,
// socket notifiers, images and widgets work. Widgets in unit tests are always offscreen; tests that
// need the real display start the program as a separate process.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
