/*
 * Drives a QuickLookPanel through preview, key presses and dismiss, and checks what it shows
 * afterwards. Content is read on a serial queue that the fixture shares with the panel, and the
 * result comes back on the main thread. Tests therefore poll shownKind until it changes, or call
 * readsDone to let the queue run empty when there is no change to wait for. Key events go straight
 * to the panel, so their effect can be checked at once.
 */
#include "core/main_thread.h"
#include "stacks/preview/quick_look_panel.h"
#include "support/event_wait.h"
#include "support/fake_workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

class QuickLookPanelTest : public ::testing::Test {
protected:
    // Builds the entry without creating a file; picture and textFile write one at its url
    // afterwards.
    StackEntry entry(const QString& name, const QString& kind) const {
        StackEntry made;
        made.url = QDir(folder.path()).filePath(name);
        made.title = name;
        made.kind = kind;
        return made;
    }

    // The file name is fixed, so a second picture in the same test overwrites the first. The same
    // holds for textFile and notes.txt.
    StackEntry picture(const QSize& size) const {
        const StackEntry made = entry(QStringLiteral("photo.png"), QStringLiteral("PNG"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        EXPECT_TRUE(image.save(made.url));
        return made;
    }

    StackEntry textFile(const QByteArray& text) const {
        const StackEntry made = entry(QStringLiteral("notes.txt"), QStringLiteral("TXT"));
        QFile file(made.url);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return made;
    }

    // Waits until every read asked for so far has come back to the main thread.
    bool readsDone() {
        // The queue is serial, so this block starts after the reads queued before it, and its own
        // answer lines up on the main thread behind theirs. The flag is set and polled on that one
        // thread and needs no lock.
        bool done = false;
        reader->async([&done] { dispatchToMain([&done] { done = true; }); });
        return waitUntil([&] { return done; });
    }

    // sendEvent returns after the panel has handled the key. A new event starts out accepted, so
    // false means that the panel ignored it.
    bool press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &event);
        return event.isAccepted();
    }

    // Labels on a hidden page are still children of the panel. isVisibleTo leaves them out without
    // needing the panel itself to be on screen, and the text check leaves out a label that carries
    // just a pixmap.
    QStringList labels() const {
        QStringList texts;
        for (const QLabel* label : panel.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&panel) && !label->text().isEmpty()) {
                texts.append(label->text());
            }
        }
        return texts;
    }

    QTemporaryDir folder;
    FakeWorkspace workspace;
    std::shared_ptr<WorkQueue> reader =
        WorkQueue::serial(QStringLiteral("com.quorvalen.Pilvo.quick-look-test"));
    // Declared after the workspace and the queue it uses, so it is built after them and destroyed
    // before them.
    QuickLookPanel panel{workspace, reader};
};

TEST_F(QuickLookPanelTest, showsAPictureAtItsSizeInTheMiddleOfTheScreen) {
    panel.preview(picture(QSize(240, 160)), nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel.shownKind() == QuickLookContent::Kind::image; }));
    EXPECT_EQ(panel.size(), QSize(240, 160));
    EXPECT_EQ(panel.geometry().center(), panel.screen()->availableGeometry().center());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("photo.png"));
}

TEST_F(QuickLookPanelTest, aPictureLargerThanTheScreenIsFittedIntoIt) {
    const QSize free = panel.screen()->availableGeometry().size();
    // Twice the free area in both directions has to shrink while keeping its proportions. Rounding
    // to whole pixels shifts the ratio slightly: 800x600 gives 1.333 and 800x599 gives 1.336, well
    // within the 0.01 allowed below.
    panel.preview(picture(free * 2), nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel.shownKind() == QuickLookContent::Kind::image; }));
    EXPECT_LE(panel.width(), free.width());
    EXPECT_LE(panel.height(), free.height());
    EXPECT_NEAR(double(panel.width()) / panel.height(), double(free.width()) / free.height(), 0.01);
}

TEST_F(QuickLookPanelTest, showsATextFileAsText) {
    panel.preview(textFile("first line\nsecond line\n"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel.shownKind() == QuickLookContent::Kind::text; }));
    EXPECT_EQ(panel.findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("first line\nsecond line\n"));
}

TEST_F(QuickLookPanelTest, showsAnythingElseAsItsIconWithNameAndKind) {
    StackEntry archive = entry(QStringLiteral("backup.tar.gz"), QStringLiteral("GZ"));
    QFile file(archive.url);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is passed because the data holds zero bytes; without it the array would end after
    // the third byte.
    file.write(QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8));
    file.close();
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    workspace.setIcon(archive.url, makeImageRef(icon));

    panel.preview(archive, nullptr);
    // A dismissed panel reports the icon kind too, so waiting for that kind would not prove that
    // the read has ended. Emptying the queue does.
    ASSERT_TRUE(readsDone());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.shownKind(), QuickLookContent::Kind::icon);
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("backup.tar.gz"), QStringLiteral("GZ")}));
    const auto iconLabels = panel.findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(iconLabels, [](const QLabel* label) {
        return label->isVisibleTo(label->window()) && label->pixmap().size() == QSize(128, 128);
    }));
}

TEST_F(QuickLookPanelTest, spaceAndEscapeHideTheWindowAndGiveTheKeyboardBack) {
    // Both keys use the same panel, so the second round also shows that it can preview again after
    // being dismissed. onDismissed is set anew in each round because it refers to that round's
    // counter.
    for (const int key : {Qt::Key_Space, Qt::Key_Escape}) {
        int dismissed = 0;
        panel.onDismissed = [&] { ++dismissed; };
        panel.preview(textFile("text"), nullptr);
        // Checked without waiting: the path is known as soon as preview returns, before the text
        // has been read.
        ASSERT_EQ(panel.previewPath(), QDir(folder.path()).filePath(QStringLiteral("notes.txt")));
        EXPECT_TRUE(press(key));
        EXPECT_FALSE(panel.isVisible()) << key;
        EXPECT_EQ(panel.previewPath(), std::nullopt) << key;
        EXPECT_EQ(dismissed, 1) << key;
    }
}

TEST_F(QuickLookPanelTest, otherKeysGoToTheStack) {
    std::vector<int> keys;
    // The result decides whether the panel accepts the key: Down returns true and is accepted, A
    // returns false and is ignored. Both still reach the callback, and neither hides the window.
    panel.onKey = [&](const QKeyEvent& event) {
        keys.push_back(event.key());
        return event.key() == Qt::Key_Down;
    };
    panel.preview(textFile("text"), nullptr);
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_FALSE(press(Qt::Key_A));
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_A}));
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(QuickLookPanelTest, aReadThatEndsLateChangesNothing) {
    const StackEntry photo = picture(QSize(300, 200));
    const StackEntry notes = textFile("the newer selection");

    // The selection moved on before the picture was read.
    panel.preview(photo, nullptr);
    // The picture was queued first, so its result is the outdated one. Once both reads are
    // through, the text has to be what remains.
    panel.preview(notes, nullptr);
    ASSERT_TRUE(readsDone());
    EXPECT_EQ(panel.shownKind(), QuickLookContent::Kind::text);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("notes.txt"));

    // The window was hidden before the picture was read.
    panel.preview(photo, nullptr);
    panel.dismiss();
    ASSERT_TRUE(readsDone());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.shownKind(), QuickLookContent::Kind::icon);
}

} // namespace
} // namespace pilvo
