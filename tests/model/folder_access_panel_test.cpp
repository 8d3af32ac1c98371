/*
 * Plays the user's part in granting access to a folder, using a real panel on a real temporary
 * directory. Each test asks the store for access, finds the panel it opened, then accepts, rejects
 * or deletes it and looks at the recorded answers. A request must be answered exactly once, and
 * only when the matter is settled: a wrong choice keeps the panel open, and a failure is shown
 * before it is answered.
 */
#include "model/folder_access_panel.h"
#include "model/folder_access_store.h"
#include "model/recording_bookmarks.h"
#include "support/fake_preference_service.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

class GrantPanel : public testing::Test {
protected:
    // Projects is the folder asked for, Sibling a valid folder that is the wrong one, and Shortcut
    // a link leading to Projects.
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Projects")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Sibling")));
        ASSERT_TRUE(QFile::link(target, root.filePath(QStringLiteral("Shortcut"))));
        window.show();
    }

    // No event loop runs between the request and the search, so the panel must already exist when
    // requestAccess returns. The result is null if none was opened.
    FolderAccessPanel* open() {
        store.requestAccess(target, &window, [this](bool granted) { answers.push_back(granted); });
        return window.findChild<FolderAccessPanel*>();
    }

    QMessageBox* messageIn(QWidget* parent) { return parent->findChild<QMessageBox*>(); }

    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("Projects"));
    std::shared_ptr<FakePreferenceDomain> domain =
        std::make_shared<FakePreferenceDomain>("com.quorvalen.Pilvo");
    UserDefaults defaults{domain};
    std::shared_ptr<RecordingBookmarks> bookmarks = std::make_shared<RecordingBookmarks>();
    FolderAccessStore store{defaults, bookmarks};
    std::vector<bool> answers; // outlives the window, whose open panels answer when they go
    QWidget window;
};

TEST_F(GrantPanel, OpensBesideTheRequestedFolderWithItsTexts) {
    FolderAccessPanel* panel = open();
    ASSERT_NE(panel, nullptr);

    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Allow Folder Access"));
    EXPECT_EQ(panel->message(),
              QStringLiteral("Choose “Projects” to let Pilvo remember access to this folder."));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Allow Access"));
    EXPECT_EQ(panel->directory().absolutePath(), root.path());
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(panel->testOption(QFileDialog::ReadOnly));
    // Qt's own widget dialog gives its name field this object name; a native dialog would have no
    // such child.
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("Projects"));
}

// The grant is found by the lease for the requested folder even when it was chosen through a link.
TEST_F(GrantPanel, RefusesASiblingAndRemembersTheRequestedFolderChosenThroughALink) {
    FolderAccessPanel* panel = open();
    ASSERT_NE(panel, nullptr);

    // Sibling exists and is a directory, so only its not being the requested folder can cause the
    // refusal.
    panel->selectFile(root.filePath(QStringLiteral("Sibling")));
    panel->accept();

    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(answers.empty());
    QMessageBox* refusal = messageIn(panel);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->text(),
              QStringLiteral("Choose the requested folder to allow Pilvo to remember access."));
    // Closing the message leaves the same panel usable for a second try.
    refusal->accept();

    panel->selectFile(root.filePath(QStringLiteral("Shortcut")));
    panel->accept();

    EXPECT_EQ(answers, std::vector<bool>{true});
    const auto lease = store.lease(target);
    ASSERT_NE(lease, nullptr);
    EXPECT_EQ(lease->url(), target);
}

TEST_F(GrantPanel, CancellingAnswersFalseOnce) {
    FolderAccessPanel* panel = open();
    ASSERT_NE(panel, nullptr);

    panel->reject();

    // Comparing the whole vector also catches a second answer.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(store.lease(target), nullptr);
}

TEST_F(GrantPanel, FailureToRememberIsShownThenAnsweredFalse) {
    bookmarks->failCreate = true;
    FolderAccessPanel* panel = open();
    ASSERT_NE(panel, nullptr);

    panel->selectFile(target);
    panel->accept();

    // The answer waits until the user has dismissed the alert, whose text is that of the error
    // thrown by create.
    EXPECT_TRUE(answers.empty());
    QMessageBox* alert = messageIn(&window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("The bookmark could not be made."));
    alert->accept();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(GrantPanel, PanelDestroyedUnansweredAnswersFalse) {
    // If no panel had opened, this would delete null and the missing answer would fail the test.
    delete open();

    EXPECT_EQ(answers, std::vector<bool>{false});
}

} // namespace
} // namespace pilvo
