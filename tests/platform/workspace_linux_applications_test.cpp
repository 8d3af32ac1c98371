/*
 * Tests how LinuxWorkspace opens, lists, quits, activates and hides applications. The first
 * fixture opens small bundles from a temporary folder, with HOME set to that folder, and waits for
 * each request's completion before it looks at processes, files or notifications. The second one
 * works on a private X display: it runs one bundle, gives it windows by writing its process id on
 * them, and checks that the reported state and the notifications follow these windows.
 */
#include "platform/linux/workspace_linux.h"
#include "private_display_test.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"
#include "support/test_bundle.h"
#include "support/test_process.h"
#include "test_x_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pilvo {
namespace {

const QString identifierKey = QStringLiteral("CFBundleIdentifier");
const QString executableKey = QStringLiteral("CFBundleExecutable");

// Counts the notifications of one name for one process.
class Posted {
public:
    // Keeps a reference to pid, not a copy, so an observer can be set up before the process id is
    // known. The variable has to outlive this object, and only notifications posted after it is
    // filled in are counted.
    Posted(Workspace& workspace, const QString& name, const pid_t& pid)
        : observation_(
              workspace.notificationCenter().observe(name, [this, &pid](const Notification& notification) {
                  count_ += notification.userInfo.value(Workspace::processIdentifierKey).toLongLong() == pid;
              })) {}
    int count() const { return count_; }

private:
    int count_ = 0;
    // The callback writes to count_, so this comes after it: members are built in order and
    // destroyed in reverse.
    NotificationCenter::Observation observation_;
};

class WorkspaceApplicationsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        applications = QDir(folder.path()).filePath(QStringLiteral("Applications"));
        ASSERT_TRUE(QDir().mkpath(applications));
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder.path()));
    }
    void TearDown() override { qputenv("HOME", savedHome); }

    LinuxWorkspace::Options options() {
        LinuxWorkspace::Options options;
        options.programExecutable = QDir(folder.path()).filePath(QStringLiteral("pilvo"));
        options.applicationFolders = {applications};
        // The callback notes the URL and reports success instead of starting anything.
        options.opener = DesktopOpener(QDBusConnection(QString()), [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        return options;
    }

    // The program sleeps for as many seconds as its argument says. The name "Notes" gives
    // Notes.app with the identifier test.Notes.
    QString sleeper(const QString& name) {
        return makeTestBundle(applications, name + QStringLiteral(".app"),
                              {{identifierKey, QStringLiteral("test.") + name}, {executableKey, name}});
    }

    // A bundle whose executable writes its working folder and arguments, one a line, beside itself.
    QString recorder() {
        const QString bundle = makeTestBundle(
            applications, QStringLiteral("Recorder.app"),
            {{identifierKey, QStringLiteral("test.recorder")}, {executableKey, QStringLiteral("record")}});
        // The file is overwritten in place, so it keeps its permissions, among them the one to
        // execute.
        QFile script(bundle + QStringLiteral("/Contents/MacOS/record"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The output is written under another name and then renamed, so record.args appears
        // complete and a test that waits for it can't read half of it.
        script.write(
            "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"$0.partial\" && mv \"$0.partial\" \"$0.args\"\n");
        script.close();
        return bundle;
    }

    // Waits for the completion of one request; none on success.
    std::optional<Error> complete(LinuxWorkspace& workspace, const QString& bundle,
                                  const std::vector<QUrl>& urls) {
        // Two layers: the outer one is filled when the completion runs, the inner one holds the
        // error if there was one.
        std::optional<std::optional<Error>> result;
        workspace.openApplication(bundle, urls,
                                  [&](std::optional<Error> error) { result = std::move(error); });
        EXPECT_FALSE(result) << "the completion comes on a later turn";
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::nullopt);
    }

    std::optional<RunningApplication> runningWith(LinuxWorkspace& workspace, const QString& identifier) {
        const auto running = workspace.runningApplications(identifier);
        return running.empty() ? std::nullopt : std::optional(running.front());
    }

    QTemporaryDir folder;
    QString applications;
    QByteArray savedHome;
    std::vector<QUrl> opened;
};

TEST_F(WorkspaceApplicationsTest, StartsTheExecutableWithFilePathsAsPlainArgumentsInTheHomeFolder) {
    const QString bundle = recorder();
    LinuxWorkspace workspace(options());
    // The name would trip a shell in several ways: quotes, a command to run, a semicolon and
    // spaces. It has to arrive unchanged as one argument.
    const QString tricky = QDir(folder.path()).filePath(QStringLiteral("it's \"a\" $(touch x) ; name.txt"));
    EXPECT_FALSE(complete(workspace, bundle,
                          {QUrl::fromLocalFile(tricky), QUrl(QStringLiteral("https://example.org/a b"))}));
    const QString written = bundle + QStringLiteral("/Contents/MacOS/record.args");
    // The completion can come before the script has written its output.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(written); }));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first line is the working folder. A local file arrives as a path, the web address in its
    // encoded form, so the space in "a b" becomes %20.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{folder.path(), tricky, QStringLiteral("https://example.org/a%20b")}));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("x")))) << "no shell ran";
}

TEST_F(WorkspaceApplicationsTest, ALaunchedApplicationIsListedAndAskedToQuitThroughItsPidfd) {
    const QString bundle = sleeper(QStringLiteral("Notes"));
    LinuxWorkspace workspace(options());
    pid_t pid = 0;
    const Posted launched(workspace, Workspace::didLaunchApplication, pid);
    const Posted terminated(workspace, Workspace::didTerminateApplication, pid);
    // Sleep's argument keeps it running; the bundle gets it as a "file" to open.
    EXPECT_FALSE(complete(workspace, bundle, {QUrl(QStringLiteral("600"))}));
    ASSERT_TRUE(waitUntil([&] { return runningWith(workspace, QStringLiteral("test.Notes")).has_value(); }));
    // From here on terminated can count, as it reads this variable.
    pid = runningWith(workspace, QStringLiteral("test.Notes"))->processIdentifier;
    EXPECT_EQ(::getsid(pid), pid) << "a session of its own";

    EXPECT_FALSE(complete(workspace, bundle, {})) << "running already: activated, not started again";
    EXPECT_EQ(workspace.runningApplications(QStringLiteral("test.Notes")).size(), 1u);

    // This only asks: the end itself is posted later.
    EXPECT_TRUE(workspace.terminateApplication(pid));
    EXPECT_TRUE(waitUntil([&] { return terminated.count() == 1; }));
    EXPECT_FALSE(workspace.terminateApplication(pid)) << "gone: nothing to signal";
}

TEST_F(WorkspaceApplicationsTest, AFolderThatIsNoBundleOrLacksItsExecutableFailsWithAClearMessage) {
    LinuxWorkspace workspace(options());
    const QString plain = QDir(folder.path()).filePath(QStringLiteral("Plain.app"));
    QDir().mkpath(plain);
    const std::optional<Error> notBundle = complete(workspace, plain, {});
    ASSERT_TRUE(notBundle);
    EXPECT_EQ(notBundle->message(), QStringLiteral("“Plain.app” is not an application."));

    // The Info.plist names no executable. The message uses the bundle's own name, while a folder
    // that is no bundle is called by its file name.
    const QString broken = makeTestBundle(applications, QStringLiteral("Broken.app"),
                                          {{identifierKey, QStringLiteral("test.broken")},
                                           {QStringLiteral("CFBundleName"), QStringLiteral("Broken")}});
    const std::optional<Error> missing = complete(workspace, broken, {});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->message(),
              QStringLiteral("The application “Broken” can’t be opened because its executable is missing."));
}

TEST_F(WorkspaceApplicationsTest, TheFinderBundleThatThisSystemLacksOpensTheHomeOrTheGivenFiles) {
    LinuxWorkspace workspace(options());
    // If the bundle existed, it could be started and the replacement below would not be tested.
    ASSERT_FALSE(QFileInfo::exists(LinuxWorkspace::finderBundlePath));
    EXPECT_FALSE(complete(workspace, LinuxWorkspace::finderBundlePath, {}));
    const QUrl file = QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("a.txt")));
    EXPECT_FALSE(complete(workspace, LinuxWorkspace::finderBundlePath, {file}));
    // The home comes from the first call, which had no files. The second opens just its file.
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(folder.path()), file}));
}

class WorkspaceWindowsTest : public PrivateDisplayTest {
protected:
    void setUpOnDisplay() override {
        ASSERT_TRUE(folder.isValid());
        bundle = makeTestBundle(
            folder.path(), QStringLiteral("Editor.app"),
            {{identifierKey, QStringLiteral("test.editor")}, {executableKey, QStringLiteral("Editor")}});
        // The process runs before the workspace exists, which therefore finds it rather than
        // starting it.
        child = std::make_unique<TestProcess>(bundle + QStringLiteral("/Contents/MacOS/Editor"),
                                              QStringList{QStringLiteral("600")});
        LinuxWorkspace::Options options;
        options.programExecutable = folder.filePath(QStringLiteral("pilvo"));
        options.followWindows = true;
        workspace = std::make_unique<LinuxWorkspace>(options);
        // The tests read state() without a check, so the application has to be listed first.
        ASSERT_TRUE(waitUntil([&] { return state().has_value(); }));
    }

    std::optional<RunningApplication> state() {
        for (const RunningApplication& application : workspace->runningApplications()) {
            if (application.processIdentifier == child->pid()) {
                return application;
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<TestXWindow> window(pid_t pid, int x) {
        auto made = std::make_unique<TestXWindow>(*client, QRect(x, 100, 300, 200));
        // The program is sleep and has no windows, so the test makes them and names the process
        // they belong to. This is set before show, so the window is not mapped without an owner.
        xcb_ewmh_set_wm_pid(client->ewmh(), made->id(), static_cast<uint32_t>(pid));
        EXPECT_TRUE(made->show());
        return made;
    }

    QTemporaryDir folder;
    QString bundle;
    std::unique_ptr<TestProcess> child;
    std::unique_ptr<LinuxWorkspace> workspace;
};

TEST_F(WorkspaceWindowsTest, ActiveAndHiddenFollowTheWindowsAndEachChangeIsPosted) {
    const pid_t pid = child->pid();
    const Posted activated(*workspace, Workspace::didActivateApplication, pid);
    const Posted hidden(*workspace, Workspace::didHideApplication, pid);
    const Posted unhidden(*workspace, Workspace::didUnhideApplication, pid);
    const auto first = window(pid, 100);
    // Two windows of one process: hiding and showing the application must still be posted once,
    // not once per window.
    const auto second = window(pid, 500);
    const auto other = window(::getpid(), 900);
    // The request comes as from a pager, the source type EWMH has for direct user actions.
    xcb_ewmh_request_change_active_window(client->ewmh(), 0, other->id(), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    // xcb can hold requests back until a flush, and the wait below needs this one to have been
    // sent.
    xcb_flush(client->raw());
    ASSERT_TRUE(waitUntil([&] { return !state()->isActive; })) << "another process's window is active";

    // Showing the windows may have activated the application already, so what counts is the
    // increase.
    const int activations = activated.count();
    ASSERT_TRUE(workspace->activateApplication(pid));
    EXPECT_TRUE(waitUntil([&] { return state()->isActive && activated.count() > activations; }));

    ASSERT_TRUE(workspace->hideApplication(pid));
    EXPECT_TRUE(waitUntil([&] { return state()->isHidden && hidden.count() == 1; }));

    ASSERT_TRUE(workspace->unhideApplication(pid));
    EXPECT_TRUE(waitUntil([&] { return !state()->isHidden && state()->isActive && unhidden.count() == 1; }));
    EXPECT_FALSE(workspace->hideApplication(1)) << "no application";
}

} // namespace
} // namespace pilvo
