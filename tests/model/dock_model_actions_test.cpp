/*
 * Drives a dock model through activation, drops and emptying the Trash, and checks the requests
 * that reach the fake services and the alerts shown. Launches, recycling and the Trash script
 * report back in a later turn of the event loop, so their tests call settle before looking at the
 * outcome. Folder transfers and plain opens are checked at once. Refreshes are measured as a
 * difference, because building the model and earlier steps may already have read the running
 * applications.
 */
#include "model/dock_model_actions_fixture.h"

#include <cerrno>

namespace pilvo {
namespace {

using Kind = DockItem::Kind;

std::vector<QUrl> fileURLs(const QStringList& paths) {
    std::vector<QUrl> urls;
    for (const QString& path : paths) {
        urls.push_back(QUrl::fromLocalFile(path));
    }
    return urls;
}

class DockModelActions : public DockModelActionsFixture {
protected:
    const QString preview = make(QStringLiteral("Apps/Preview.app"));
    const QString projects = make(QStringLiteral("Projects"));
    // Just a path: no file is written there, which is enough because the fakes record requests.
    const QString notes = root.filePath(QStringLiteral("Notes.txt"));

    // One pin of each kind, so a test can reach an application, a folder and a file by title. The
    // Trash appears without a pin.
    void makeStandardModel() {
        makeModel({{preview, Kind::application, std::nullopt},
                   {projects, Kind::folder, std::nullopt},
                   {notes, Kind::file, std::nullopt}});
    }
};

TEST_F(DockModelActions, ActivatingAFolderFileOrTheTrashOpensItsPathAndReportsWhatCannotBeOpened) {
    makeStandardModel();
    for (const QString& title :
         {QStringLiteral("Projects"), QStringLiteral("Notes.txt"), QStringLiteral("Trash")}) {
        SCOPED_TRACE(title.toStdString());
        const DockItem& target = item(title);
        model->activate(target);
        // The last opened address is compared, since the list grows with each pass of the loop.
        EXPECT_EQ(workspace.openedURLs().back(), QUrl::fromLocalFile(target.url));
    }
    EXPECT_TRUE(alerts.shown().empty());

    // Set after the loop, so the same folder that opened a moment ago now fails and the alert can
    // come from nothing else.
    workspace.setUnopenable(QUrl::fromLocalFile(projects));
    model->activate(item(QStringLiteral("Projects")));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0],
              (Alert{Alert::Style::warning, QStringLiteral("Couldn’t open Projects"),
                     QStringLiteral("The item may have been moved, deleted, or become unavailable.")}));
}

TEST_F(DockModelActions, ActivatingAHiddenApplicationUnhidesAndActivatesItAndStillAsksToOpenIt) {
    RunningApplication running = runningBundle(preview, QStringLiteral("Preview"));
    running.isHidden = true;
    // Launched before the model is made, so the model knows from the start that Preview runs and
    // is hidden.
    const pid_t pid = workspace.launch(running);
    makeStandardModel();

    model->activate(item(QStringLiteral("Preview")));
    settle();
    // Read again from the workspace, since the local description above still says hidden.
    const RunningApplication after = workspace.runningApplications().front();
    EXPECT_EQ(after.processIdentifier, pid);
    EXPECT_FALSE(after.isHidden);
    EXPECT_TRUE(after.isActive);
    // One request with no files: the application is asked to open even though it already runs.
    EXPECT_EQ(workspace.applicationRequests(),
              (std::vector<FakeWorkspace::ApplicationRequest>{{preview, {}}}));
    EXPECT_TRUE(alerts.shown().empty()) << "success shows nothing";
}

TEST_F(DockModelActions, AFailedLaunchIsShownWithTheTitleKeepingItsCapital) {
    makeStandardModel();
    workspace.setLaunchError(preview, Error(QStringLiteral("The executable is missing.")));
    model->activate(item(QStringLiteral("Preview")));
    // Checked before settle to prove that activation does not wait for the launch to finish.
    EXPECT_TRUE(alerts.shown().empty()) << "the completion arrives later";
    settle();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Couldn’t open Preview"));
    EXPECT_EQ(alerts.shown()[0].informativeText, QStringLiteral("The executable is missing."));
}

TEST_F(DockModelActions, ACompletionThatArrivesAfterTheModelIsGoneShowsNothing) {
    makeStandardModel();
    workspace.setLaunchError(preview, Error(QStringLiteral("The executable is missing.")));
    model->activate(item(QStringLiteral("Preview")));
    // The failure is already on its way when the model goes, so the completion has to notice that
    // its model is gone. Touching the model there would use freed memory.
    model.reset();
    settle();
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(DockModelActions, FilesDroppedOnAnApplicationAreOpenedWithItAndAFailureNamesIt) {
    makeStandardModel();
    // A local file and a web address together: an application receives both, unlike the Trash and
    // folders, which take local files alone.
    const std::vector<QUrl> dropped{QUrl::fromLocalFile(notes), QUrl(QStringLiteral("https://example.org/"))};
    workspace.setLaunchError(preview, Error(QStringLiteral("The application can’t open these.")));
    model->open(dropped, item(QStringLiteral("Preview")), false);
    settle();
    EXPECT_EQ(workspace.applicationRequests(),
              (std::vector<FakeWorkspace::ApplicationRequest>{{preview, dropped}}));
    // The heading says "open with" because the files failed to open in Preview, while a plain
    // launch failure says "open".
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Couldn’t open with Preview"));
}

TEST_F(DockModelActions, DropsOntoAFileOnlyBeepAndAnEmptyDropDoesNothing) {
    makeStandardModel();
    model->open(fileURLs({projects}), item(QStringLiteral("Notes.txt")), false);
    model->open({}, item(QStringLiteral("Trash")), false);
    model->open({}, item(QStringLiteral("Preview")), false);
    // Lets any posted completion run first, so the empty lists below also rule out late requests.
    settle();
    // The single beep belongs to the drop on the file; the two empty drops stay silent.
    EXPECT_EQ(alerts.beeps(), 1);
    EXPECT_TRUE(workspace.applicationRequests().empty());
    EXPECT_TRUE(workspace.recycleRequests().empty());
    EXPECT_TRUE(files.operations().empty());
}

TEST_F(DockModelActions, TheTrashRecyclesOnlyTheLocalFilesOfADropAndRefreshesEvenAfterAFailure) {
    makeStandardModel();
    model->open({QUrl(QStringLiteral("https://example.org/a"))}, item(QStringLiteral("Trash")), false);
    EXPECT_TRUE(workspace.recycleRequests().empty()) << "web addresses alone do nothing";

    workspace.setRecycleError(Error(QStringLiteral("“Notes.txt” is in use.")));
    // Taken after the drop of web addresses, so the difference below measures the second drop
    // alone.
    const int before = refreshes();
    model->open({QUrl(QStringLiteral("https://example.org/a")), QUrl::fromLocalFile(notes)},
                item(QStringLiteral("Trash")), false);
    settle();
    // One request holding one path: the web address was filtered out and did not stop the file
    // beside it.
    EXPECT_EQ(workspace.recycleRequests(), (std::vector<QStringList>{{notes}}));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Couldn’t move to Trash"));
    EXPECT_EQ(alerts.shown()[0].informativeText, QStringLiteral("“Notes.txt” is in use."));
    // The list is refreshed although recycling failed.
    EXPECT_EQ(refreshes(), before + 1);
}

class DockModelTransfers : public DockModelActions {
protected:
    using Operation = FakeFileManager::Operation;
    // These three lie directly in the temporary folder, outside Projects, so dropping them there
    // is a real transfer.
    const QString a = root.filePath(QStringLiteral("a.txt"));
    const QString b = root.filePath(QStringLiteral("b.txt"));
    const QString c = root.filePath(QStringLiteral("c.txt"));
    // The same path as the inherited Projects pin, so a drop on that item ends up here.
    const QString destination = make(QStringLiteral("Projects"));

    void drop(const QStringList& paths, bool copy) {
        model->open(fileURLs(paths), item(QStringLiteral("Projects")), copy);
    }
};

TEST_F(DockModelTransfers, MovesOrCopiesEachFileIntoTheFolderUnderItsOwnName) {
    makeStandardModel();
    drop({a, b}, false);
    drop({c}, true);
    // The target is the folder's path plus the source's file name, so a.txt goes to
    // Projects/a.txt. The operations come in drop order, with the two moves before the copy.
    EXPECT_EQ(files.operations(),
              (std::vector<Operation>{
                  {Operation::Kind::move, a, QDir(destination).filePath(QStringLiteral("a.txt"))},
                  {Operation::Kind::move, b, QDir(destination).filePath(QStringLiteral("b.txt"))},
                  {Operation::Kind::copy, c, QDir(destination).filePath(QStringLiteral("c.txt"))}}));
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(DockModelTransfers, AFailureInTheMiddleStillTransfersTheOthersAndIsListedInOneAlert) {
    makeStandardModel();
    // The failure is tied to the source path, so a and c still succeed whatever the order.
    files.failFor(b, Error::posix(EEXIST, QStringLiteral("“b.txt” already exists")));
    const int before = refreshes();
    drop({a, b, c}, true);
    // The fake lists completed operations, so b is absent and c takes the second place. Reaching c
    // shows that the failure did not end the loop.
    ASSERT_EQ(files.operations().size(), 2u);
    EXPECT_EQ(files.operations()[0].source, a);
    EXPECT_EQ(files.operations()[1].source, c);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Some items couldn’t be copied"));
    EXPECT_EQ(alerts.shown()[0].informativeText,
              QStringLiteral("b.txt: ") +
                  Error::posix(EEXIST, QStringLiteral("“b.txt” already exists")).message());
    // Three files lead to one refresh, not one for each file.
    EXPECT_EQ(refreshes(), before + 1);
}

TEST_F(DockModelTransfers, FailuresAreSeparatedByAnEmptyLine) {
    makeStandardModel();
    files.failFor(a, Error(QStringLiteral("first")));
    files.failFor(b, Error(QStringLiteral("second")));
    drop({a, b}, false);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Some items couldn’t be moved"));
    // Each failure is the file name, a colon and the message. Two failures are joined by two line
    // breaks, in drop order.
    EXPECT_EQ(alerts.shown()[0].informativeText, QStringLiteral("a.txt: first\n\nb.txt: second"));
}

TEST_F(DockModelTransfers, AFileAlreadyInTheFolderAndWebAddressesAreSkippedSilently) {
    makeStandardModel();
    // The first file's parent is already the target folder, so moving it would change nothing; the
    // second is not a local file. Neither counts as a failure, so no alert appears.
    model->open({QUrl::fromLocalFile(QDir(destination).filePath(QStringLiteral("x.txt"))),
                 QUrl(QStringLiteral("https://example.org/x.txt"))},
                item(QStringLiteral("Projects")), false);
    EXPECT_TRUE(files.operations().empty());
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(DockModelTransfers, AFolderIsNeverCopiedOrMovedIntoItselfOrBelowItself) {
    const QString inner = make(QStringLiteral("Projects/Inner"));
    // The inner folder is pinned as well, because a drop needs a dock item as its target.
    makeModel({{destination, Kind::folder, std::nullopt}, {inner, Kind::folder, std::nullopt}});
    model->open(fileURLs({destination}), item(QStringLiteral("Inner")), true);
    // The trailing slash makes the text differ from the pinned path although both name the same
    // folder, so comparing the raw strings would miss this case.
    model->open(fileURLs({destination + QStringLiteral("/")}), item(QStringLiteral("Projects")), false);
    EXPECT_TRUE(files.operations().empty());
    // Both drops are refused before the file manager is asked, and each gets its own alert, worded
    // for a copy and for a move.
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(alerts.shown()[0].messageText, QStringLiteral("Some items couldn’t be copied"));
    EXPECT_EQ(alerts.shown()[0].informativeText,
              QStringLiteral("Projects: An item can’t be copied or moved into itself."));
    EXPECT_EQ(alerts.shown()[1].messageText, QStringLiteral("Some items couldn’t be moved"));
}

class DockModelEmptyTrash : public DockModelActions {
protected:
    void chooseEmptyTrash() {
        std::unique_ptr<QMenu> menu = model->contextMenu(item(QStringLiteral("Trash")));
        // Emptying is the last entry of the Trash menu. The menu is destroyed when this helper
        // returns, so a script result that arrives later cannot depend on it.
        menu->actions().last()->trigger();
    }
};

// No answer is prepared for the question here, and the fake then acts as if the user had
// cancelled.
TEST_F(DockModelEmptyTrash, AsksFirstAndCancellingChangesNothing) {
    makeStandardModel();
    const int before = refreshes();
    chooseEmptyTrash();
    settle();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0],
              (Alert{Alert::Style::warning,
                     QStringLiteral("Permanently erase the items in the Trash?"),
                     QStringLiteral(
                         "You can’t undo this action. Finder will empty the Trash on connected volumes."),
                     {QStringLiteral("Cancel"), QStringLiteral("Empty Trash")}}));
    EXPECT_TRUE(scripts.sources().empty());
    EXPECT_EQ(refreshes(), before);
}

TEST_F(DockModelEmptyTrash, ConfirmingRunsTheScriptAndRefreshesWhetherOrNotItSucceeds) {
    struct Row {
        const char* name;
        // None means success. A failure without a message is a separate case, because it still
        // needs an alert.
        std::optional<ScriptFailure> failure;
        // The text of the second alert, or none when the question is the sole alert.
        std::optional<QString> informativeText;
    };
    const Row rows[] = {
        {"success shows nothing more", std::nullopt, std::nullopt},
        {"a failure shows the runner's message",
         ScriptFailure{QStringLiteral("2 items couldn’t be deleted.")},
         QStringLiteral("2 items couldn’t be deleted.")},
        {"a failure without a message shows the fixed text", ScriptFailure{},
         QStringLiteral("Finder couldn’t empty the Trash.")},
    };
    makeStandardModel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Assigned in place, so the model's pointer to the fake stays valid while the alerts of
        // the previous row are dropped.
        alerts = FakeAlerts();
        scripts.setResult(row.failure);
        // Answers count from zero in the button list: 0 is Cancel and 1 is Empty Trash.
        alerts.answerNext(1);
        const int before = refreshes();
        chooseEmptyTrash();
        settle();
        // The script list is not cleared between rows, so the newest entry is the one to check.
        EXPECT_EQ(scripts.sources().back(), QStringLiteral("tell application \"Finder\" to empty trash"));
        EXPECT_EQ(refreshes(), before + 1);
        // The question is always the first alert; a failure adds a second one.
        ASSERT_EQ(alerts.shown().size(), row.informativeText ? 2u : 1u);
        if (row.informativeText) {
            EXPECT_EQ(alerts.shown()[1],
                      (Alert{Alert::Style::warning, QStringLiteral("Couldn’t empty the Trash"),
                             *row.informativeText}));
        }
    }
}

} // namespace
} // namespace pilvo
