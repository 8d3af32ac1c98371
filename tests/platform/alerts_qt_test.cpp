/*
 * Runs real modal alerts and answers them from inside their own event loop. whenShown() queues an
 * action, run() then blocks in the alert, and the action ends it, so the queueing has to come
 * first.
 */
#include "platform/linux/alerts_qt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// Acts on the alert once it runs: `act` gets the open message box.
void whenShown(std::function<void(QMessageBox&)> act) {
    // The zero timer fires only once an event loop runs, here the one of the modal box.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

// The answer is an index into these titles: 0 for Cancel, 1 for Empty Trash.
const Alert emptyTrash{Alert::Style::warning,
                       QStringLiteral("Permanently erase the items in the Trash?"),
                       QStringLiteral("You can’t undo this action."),
                       {QStringLiteral("Cancel"), QStringLiteral("Empty Trash")}};

TEST(AlertsQt, ShowsAModalWarningWithItsButtonsInOrderAndAnswersTheChosenOne) {
    whenShown([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_TRUE(box.isModal());
        EXPECT_EQ(box.text(), emptyTrash.messageText);
        EXPECT_EQ(box.informativeText(), emptyTrash.informativeText);
        ASSERT_EQ(box.buttons().size(), 2);
        EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("Cancel"));
        for (QAbstractButton* button : box.buttons()) {
            // The button is found by its text, so the test does not depend on how the box arranges
            // its buttons.
            if (button->text() == QStringLiteral("Empty Trash")) {
                button->click();
            }
        }
    });
    EXPECT_EQ(AlertsQt().run(emptyTrash), 1);
}

TEST(AlertsQt, EscapeChoosesTheFirstButton) {
    whenShown([](QMessageBox& box) {
        // Sent straight to the box, so the test needs no keyboard focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    });
    EXPECT_EQ(AlertsQt().run(emptyTrash), 0);
}

} // namespace
} // namespace pilvo
