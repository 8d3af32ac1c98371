/*
 * Tests how LinuxWorkspace notices applications start and end by scanning processes, and what it
 * reports about them: bundle data, order, policy and icons, besides wake, mounts and recycling.
 * Many tests make bundles in a temporary folder, run copies of sleep from them and then either let
 * the event loop find them or call rescan and periodicRescan themselves, where the number of scans
 * matters. Recorders collect the notifications. A load average file written by the test takes the
 * place of /proc/loadavg where the test must control which process ids seem to have been handed
 * out.
 */
#include "platform/linux/file_descriptor.h"
#include "platform/linux/proc_fs.h"
#include "platform/linux/workspace_linux.h"
#include "platform/user_defaults.h"
#include "private_bus.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"
#include "support/required_services.h"
#include "support/test_bundle.h"
#include "support/test_process.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pilvo {
namespace {

const QString identifierKey = QStringLiteral("CFBundleIdentifier");
const QString executableKey = QStringLiteral("CFBundleExecutable");
// Has to be longer than a test waits, since a child that ended by itself would be reported as
// terminated.
const QString sleepSeconds = QStringLiteral("60");

// The notifications of one name that a workspace posts, with the process id of each.
class Recorder {
public:
    Recorder(Workspace& workspace, const QString& name)
        : observation_(workspace.notificationCenter().observe(name, [this](const Notification& notification) {
              // A notification without a process id is stored as 0, so count() without an argument
              // also works for wake and mount.
              pids_.push_back(notification.userInfo.value(Workspace::processIdentifierKey).toLongLong());
          })) {}

    bool has(pid_t pid) const { return std::ranges::find(pids_, pid) != pids_.end(); }
    std::size_t count() const { return pids_.size(); }
    std::size_t count(pid_t pid) const { return static_cast<std::size_t>(std::ranges::count(pids_, pid)); }

private:
    std::vector<qlonglong> pids_;
    // Comes after pids_, which its callback fills: members are destroyed in reverse order, so the
    // observation ends first.
    NotificationCenter::Observation observation_;
};

std::vector<pid_t> pidsOf(const std::vector<RunningApplication>& applications) {
    std::vector<pid_t> pids;
    std::ranges::transform(applications, std::back_inserter(pids), &RunningApplication::processIdentifier);
    return pids;
}

// Asks the workspace afresh on each call, so a result shows its state at that moment.
std::optional<RunningApplication> applicationOf(Workspace& workspace, pid_t pid) {
    for (RunningApplication& application : workspace.runningApplications()) {
        if (application.processIdentifier == pid) {
            return application;
        }
    }
    return std::nullopt;
}

class WorkspaceLinuxTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        applications_ = folder_.filePath(QStringLiteral("Applications"));
        ASSERT_TRUE(QDir().mkpath(applications_));
    }

    // The real load average file moves with processes started anywhere on the machine. Tests that
    // count periodic scans pass a frozen one instead, so other programs can't make a process be
    // found early.
    LinuxWorkspace::Options options(const QString& loadAverageFile = QStringLiteral("/proc/loadavg")) const {
        LinuxWorkspace::Options options;
        options.programExecutable = folder_.filePath(QStringLiteral("pilvo"));
        options.applicationFolders = {applications_};
        options.loadAverageFile = loadAverageFile;
        return options;
    }

    // A load average file of this test's own, whose last process id moves only when the test
    // writes it.
    QString frozenLastPid() const {
        // The counter gives each call a file of its own, so the cases of one loop don't share one.
        const QString path = folder_.filePath(QStringLiteral("loadavg-%1").arg(++loadAverages_));
        writeLastPid(path, 100);
        return path;
    }

    static void writeLastPid(const QString& path, pid_t pid) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The layout is that of /proc/loadavg, where the last field is the most recent process id.
        file.write(QStringLiteral("0.10 0.20 0.30 1/200 %1\n").arg(pid).toUtf8());
    }

    // A bundle in the applications folder whose executable is a copy of sleep named `executable`.
    QString bundle(const QString& name, const QString& identifier, QVariantMap info = {}) {
        info.insert(identifierKey, identifier);
        // "Notes.app" gives the executable Notes. start() builds the same name from the path, so a
        // bundle name should have no dot before .app.
        info.insert(executableKey, name.section(QLatin1Char('.'), 0, 0));
        return makeTestBundle(applications_, name, info);
    }

    // Other tests run bundles of their own at the same time, some under the same identifiers;
    // only this test's count.
    std::vector<RunningApplication>
    ownApplications(const std::vector<RunningApplication>& applications) const {
        std::vector<RunningApplication> own;
        for (const RunningApplication& application : applications) {
            // The slash at the end keeps out a folder whose name merely begins like applications_.
            // Applications without a bundle are left out too.
            if (application.bundleURL &&
                application.bundleURL->startsWith(applications_ + QLatin1Char('/'))) {
                own.push_back(application);
            }
        }
        return own;
    }

    std::vector<RunningApplication> ownApplications(LinuxWorkspace& workspace) const {
        return ownApplications(workspace.runningApplications());
    }

    std::unique_ptr<TestProcess> start(const QString& bundlePath) {
        // Runs the program directly and not through the workspace, which has to discover the
        // process on its own.
        const QString executable =
            bundlePath + QStringLiteral("/Contents/MacOS/") + QFileInfo(bundlePath).completeBaseName();
        return std::make_unique<TestProcess>(executable, QStringList{sleepSeconds});
    }

    QTemporaryDir folder_;
    QString applications_;
    mutable int loadAverages_ = 0;
};

TEST_F(WorkspaceLinuxTest, LaunchedBundleIsListedAndItsEndPosted) {
    const QString path = bundle(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"),
                                {{QStringLiteral("CFBundleDisplayName"), QStringLiteral("My Notes")},
                                 {QStringLiteral("CFBundleIconFile"), QStringLiteral("notes")}});
    // The plist names the icon "notes" without an extension, and notes.png must still be found.
    writeTestIcon(path, QStringLiteral("notes.png"), Qt::red);
    LinuxWorkspace workspace(options());
    const Recorder launched(workspace, Workspace::didLaunchApplication);
    const Recorder terminated(workspace, Workspace::didTerminateApplication);

    const auto child = start(path);
    // No scan is asked for here; the workspace has to notice the process by itself during the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return launched.has(child->pid()); }));
    const auto application = applicationOf(workspace, child->pid());
    ASSERT_TRUE(application);
    EXPECT_EQ(application->bundleIdentifier, QStringLiteral("com.example.notes"));
    EXPECT_EQ(application->bundleURL, path);
    EXPECT_EQ(application->executableURL, path + QStringLiteral("/Contents/MacOS/Notes"));
    EXPECT_EQ(application->localizedName, QStringLiteral("My Notes"));
    EXPECT_EQ(application->activationPolicy, ActivationPolicy::regular);
    ASSERT_TRUE(application->icon);
    EXPECT_EQ(application->icon->pixelColor(0, 0), QColor(Qt::red));
    // Compares the handles, not the pixels: asking again must give the very same picture, not an
    // equal copy.
    EXPECT_EQ(applicationOf(workspace, child->pid())->icon, application->icon) << "the icon keeps its handle";
    EXPECT_EQ(pidsOf(ownApplications(workspace.runningApplications(QStringLiteral("com.example.notes")))),
              std::vector{child->pid()});

    child->kill(); // it stays a zombie: that is an end already
    ASSERT_TRUE(waitUntil([&] { return terminated.has(child->pid()); }));
    EXPECT_EQ(applicationOf(workspace, child->pid()), std::nullopt);
    EXPECT_EQ(launched.count(child->pid()), 1u) << "one launch, however often it was scanned";
}

TEST_F(WorkspaceLinuxTest, PeriodicScansKeepARunningApplicationAndSeeItsEndWithoutItsPidfdsCallback) {
    const QString path = bundle(QStringLiteral("Clock.app"), QStringLiteral("com.example.clock"));
    LinuxWorkspace workspace(options());
    const Recorder launched(workspace, Workspace::didLaunchApplication);
    const Recorder terminated(workspace, Workspace::didTerminateApplication);
    const auto child = start(path);
    // Scans at once, so the launch is known without waiting for events.
    workspace.rescan();
    ASSERT_TRUE(launched.has(child->pid()));

    // As many rounds as it takes until processes seen before are looked at again, so at least one
    // such check falls within the loop.
    for (unsigned round = 0; round < LinuxWorkspace::recheckRounds; ++round) {
        workspace.periodicRescan();
    }
    EXPECT_EQ(launched.count(child->pid()), 1u);
    EXPECT_FALSE(terminated.has(child->pid()));
    ASSERT_TRUE(applicationOf(workspace, child->pid()));

    const pid_t pid = child->pid();
    child->kill();
    child->reap(); // no event is handled meanwhile: only the scan can tell
    workspace.periodicRescan();
    EXPECT_TRUE(terminated.has(pid));
    EXPECT_EQ(applicationOf(workspace, pid), std::nullopt);
}

TEST_F(WorkspaceLinuxTest, IconFileOfAnApplicationThatEndedIsNotKeptLoaded) {
    const QString path = bundle(QStringLiteral("Maps.app"), QStringLiteral("com.example.maps"),
                                {{QStringLiteral("CFBundleIconFile"), QStringLiteral("maps.png")}});
    writeTestIcon(path, QStringLiteral("maps.png"), Qt::green, 256);
    LinuxWorkspace workspace(options());
    const Recorder terminated(workspace, Workspace::didTerminateApplication);
    // Held by the test from before the launch until the end, so the last check can tell whether
    // the same handle comes back after the application is gone.
    const ImageRef plainIcon = workspace.iconForFile(path, 32);

    const auto child = start(path);
    workspace.rescan();
    std::weak_ptr<const QImage> picture;
    // The copy of the application ends with this block, and its hold on the icon with it. The weak
    // pointer holds nothing either, so after that only the workspace can keep the picture loaded.
    if (const auto application = applicationOf(workspace, child->pid())) {
        picture = application->icon;
    }
    ASSERT_FALSE(picture.expired());
    child->kill();
    ASSERT_TRUE(waitUntil([&] { return terminated.has(child->pid()); }));

    EXPECT_TRUE(picture.expired()) << "the bundle's picture stays in memory";
    EXPECT_EQ(workspace.iconForFile(path, 32), plainIcon) << "the file icon keeps its handle";
}

TEST_F(WorkspaceLinuxTest, PolicyComesFromInfoPlistAndOrderFromLaunch) {
    // Each row gives the extra Info.plist keys and the policy they lead to. The text "1" counts as
    // true, and when both keys are set LSUIElement wins: the result is accessory, not prohibited.
    const struct {
        const char* name;
        QVariantMap info;
        ActivationPolicy policy;
    } cases[] = {
        {"Regular.app", {}, ActivationPolicy::regular},
        {"Agent.app", {{QStringLiteral("LSUIElement"), true}}, ActivationPolicy::accessory},
        {"Daemon.app",
         {{QStringLiteral("LSBackgroundOnly"), QStringLiteral("1")}},
         ActivationPolicy::prohibited},
        {"Both.app",
         {{QStringLiteral("LSUIElement"), true}, {QStringLiteral("LSBackgroundOnly"), true}},
         ActivationPolicy::accessory},
    };
    std::vector<std::unique_ptr<TestProcess>> children;
    std::vector<pid_t> pids;
    LinuxWorkspace workspace(options());
    for (const auto& row : cases) {
        const QString name = QString::fromUtf8(row.name);
        children.push_back(start(bundle(name, QStringLiteral("com.example.") + name, row.info)));
        pids.push_back(children.back()->pid());
        workspace.rescan(); // one launch per scan, so each has its place even within one clock tick
    }
    EXPECT_EQ(pidsOf(ownApplications(workspace)), pids);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(applicationOf(workspace, pids[i])->activationPolicy, cases[i].policy) << cases[i].name;
    }
}

TEST_F(WorkspaceLinuxTest, AnotherUsersProcessRunningABundleIsNoApplication) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can start a process of another user";
    }
    const QString path = bundle(QStringLiteral("Foreign.app"), QStringLiteral("com.example.foreign"));
    const QString executable = path + QStringLiteral("/Contents/MacOS/Foreign");
    // The temporary folder is open to its owner only, and the other user has to get through it to
    // run the program.
    ASSERT_TRUE(QFile::setPermissions(folder_.path(), QFile::permissions(folder_.path()) |
                                                          QFileDevice::ExeOther | QFileDevice::ReadOther));
    LinuxWorkspace workspace(options());
    // setpriv changes the user and then executes the program in its own place, so the process id
    // stays the same.
    TestProcess foreign(QStringLiteral("/usr/bin/setpriv"),
                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups"), executable, sleepSeconds});
    // Until then the process still runs setpriv and would be left out for that reason alone.
    ASSERT_TRUE(waitUntil([&] { return ProcFs::executable(foreign.pid()) == executable; }));
    workspace.rescan();
    EXPECT_FALSE(applicationOf(workspace, foreign.pid()));
}

TEST_F(WorkspaceLinuxTest, ApplicationsRunningBeforehandAreListedWithoutNotification) {
    const auto child = start(bundle(QStringLiteral("Early.app"), QStringLiteral("com.example.early")));
    const auto stranger = std::make_unique<TestProcess>(testBundleProgram, QStringList{sleepSeconds});
    LinuxWorkspace workspace(options());
    const Recorder launched(workspace, Workspace::didLaunchApplication);
    EXPECT_EQ(pidsOf(ownApplications(workspace)), std::vector{child->pid()});
    EXPECT_FALSE(applicationOf(workspace, stranger->pid())) << "only bundles count";
    // A further scan must not announce late what the first one found.
    workspace.rescan();
    EXPECT_FALSE(launched.has(child->pid())) << "it ran before the workspace looked";
}

TEST_F(WorkspaceLinuxTest, ProcessThatExecutesABundleLaterIsNoticedAsLaunched) {
    // When the launcher starts relative to the workspace's first scan. In the last case it also
    // ran beforehand, but its id then shows up as handed out afterwards, as if a new process had
    // got it.
    enum class Launcher { startedAfterFirstScan, ranBeforehand, ranBeforehandAndItsIdHandedOut };
    const struct {
        const char* name;
        bool periodic;
        Launcher launcher;
        // Counted from the moment the launcher has become the bundle's program.
        unsigned scansUntilNoticed;
    } cases[] = {
        // A process that started since the first scan is looked at again in the next scan.
        {"Asked", false, Launcher::startedAfterFirstScan, 1},
        // No process starts, so the periodic scans look at the last listing again.
        {"Periodic", true, Launcher::startedAfterFirstScan, 1},
        {"Older", true, Launcher::ranBeforehand, LinuxWorkspace::recheckRounds},
        // An id handed out since the last scan names a new process, whatever ran under it before.
        {"Reused", true, Launcher::ranBeforehandAndItsIdHandedOut, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        const QString path = bundle(name + QStringLiteral(".app"), QStringLiteral("com.example.") + name);
        const QString executable = path + QStringLiteral("/Contents/MacOS/") + name;
        const QString gate = folder_.filePath(name + QStringLiteral(".gate"));
        // Opening a FIFO for reading blocks until a writer comes, so the launcher stays a shell
        // until the test lets it go on.
        ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
        // Stays at 100 unless the test moves it, so for the periodic scans no process seems to
        // start.
        const QString loadAverage = frozenLastPid();
        // A launcher that waits at the gate, then becomes the bundle's program.
        const auto startLauncher = [&] {
            // exec keeps the process id and only changes the program, which is what a scan has to
            // notice. The paths are passed as arguments, so they need no quoting in the script.
            return std::make_unique<TestProcess>(
                QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("read _ < \"$0\"; exec \"$1\" %1").arg(sleepSeconds), gate,
                            executable});
        };
        std::unique_ptr<TestProcess> early;
        if (row.launcher != Launcher::startedAfterFirstScan) {
            early = startLauncher();
            // One below the launcher's id, so that the id itself doesn't seem to be handed out
            // yet. With launcher 5000 the file says 4999; writing 5000 later makes exactly this id
            // new, and leaving the file alone makes nothing new.
            writeLastPid(loadAverage, early->pid() - 1);
        }
        LinuxWorkspace workspace(options(loadAverage));
        const Recorder launched(workspace, Workspace::didLaunchApplication);
        const std::unique_ptr<TestProcess> launcherProcess = early ? std::move(early) : startLauncher();
        const TestProcess& launcher = *launcherProcess;
        // This scan meets the launcher as a shell, so it has been seen and passed over before it
        // changes.
        workspace.rescan();
        ASSERT_FALSE(launched.has(launcher.pid()));

        // Opening without blocking fails until the launcher waits at the gate.
        FileDescriptor opened(-1);
        ASSERT_TRUE(waitUntil([&] {
            opened = FileDescriptor(
                ::open(QFile::encodeName(gate).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            return opened.get() >= 0;
        }));
        // The newline ends the shell's read, and exec follows.
        EXPECT_EQ(::write(opened.get(), "\n", 1), 1);
        // The program must have changed before the scans are counted, or a scan could be spent on
        // the shell.
        ASSERT_TRUE(waitUntil([&] { return ProcFs::executable(launcher.pid()) == executable; }));
        if (row.launcher == Launcher::ranBeforehandAndItsIdHandedOut) {
            writeLastPid(loadAverage, launcher.pid());
        }
        for (unsigned round = 0; round < row.scansUntilNoticed; ++round) {
            row.periodic ? workspace.periodicRescan() : workspace.rescan();
        }
        EXPECT_EQ(launched.count(launcher.pid()), 1u);
        EXPECT_TRUE(applicationOf(workspace, launcher.pid()));
    }
}

TEST_F(WorkspaceLinuxTest, PeriodicScanFindsAStartedProcessByTheIdsHandedOutOrAfterTheRelistRounds) {
    // How far the last process id moves between the workspace's first scan and the periodic ones.
    enum class Start { fewIdsLater, manyIdsLater, idsUnmoved };
    const struct {
        const char* name;
        Start start;
        unsigned roundsUntilFound;
    } cases[] = {
        // On a quiet machine the new ids are looked at one by one, on a busy one /proc is listed.
        {"Few", Start::fewIdsLater, 1},
        {"Many", Start::manyIdsLater, 1},
        {"Still", Start::idsUnmoved, LinuxWorkspace::relistRounds},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        const QString path = bundle(name + QStringLiteral(".app"), QStringLiteral("com.example.") + name);
        const QString loadAverage = frozenLastPid();
        if (row.start == Start::fewIdsLater) {
            // A short process gives a recent id, so the step to the child's id is small: from 5000
            // to 5003, say, only three ids are new. The file otherwise starts at 100, which makes
            // the step large on a machine that has run for a while.
            const TestProcess marker(QStringLiteral("/bin/true"), {});
            writeLastPid(loadAverage, marker.pid());
        }
        LinuxWorkspace workspace(options(loadAverage));
        const Recorder launched(workspace, Workspace::didLaunchApplication);
        const auto child = start(path);
        if (row.start != Start::idsUnmoved) {
            writeLastPid(loadAverage, child->pid());
        }
        // One round fewer than needed, so the check after the loop shows that the child isn't
        // found early. With a count of 1 the loop doesn't run.
        for (unsigned round = 1; round < row.roundsUntilFound; ++round) {
            workspace.periodicRescan();
        }
        EXPECT_FALSE(launched.has(child->pid())) << "the last listing was looked at again";
        workspace.periodicRescan();
        EXPECT_TRUE(launched.has(child->pid()));
    }
}

TEST_F(WorkspaceLinuxTest, ProgramInstancesLeaveOutRecoveryModes) {
    const QString program = options().programExecutable;
    // A plain copy of sleep at the path that the options give as the program. The path is what
    // makes an instance, since the same program run from elsewhere below is not listed.
    ASSERT_TRUE(QFile::copy(testBundleProgram, program));
    // sleep would refuse these options and end at once. Stopped at exec, the process stays and its
    // arguments can still be read.
    const auto stopped = TestProcess::Start::stoppedAtExec;
    const TestProcess dock(program, {sleepSeconds});
    const TestProcess watchdog(
        program, {QStringLiteral("--dock-watchdog"), QStringLiteral("1"), QStringLiteral("x")}, stopped);
    const TestProcess restore(program, {QStringLiteral("--restore-system-dock")}, stopped);
    // Only the first argument selects a recovery mode, so this one counts as an instance.
    const TestProcess laterArgument(program, {sleepSeconds, QStringLiteral("--dock-watchdog")}, stopped);
    const TestProcess otherProgram(testBundleProgram, {sleepSeconds});
    LinuxWorkspace workspace(options());

    const auto instances = workspace.runningApplications(programBundleIdentifier);
    EXPECT_EQ(pidsOf(instances), (std::vector{dock.pid(), laterArgument.pid()}));
    ASSERT_FALSE(instances.empty());
    // The program runs outside a bundle here and still goes by its identifier.
    EXPECT_EQ(instances.front().bundleIdentifier, programBundleIdentifier);
    EXPECT_EQ(instances.front().executableURL, program);
}

TEST_F(WorkspaceLinuxTest, ApplicationURLFromFoldersThenRunningBundles) {
    // The search has to go below the applications folder itself.
    const QString nested = QDir(applications_).filePath(QStringLiteral("Utilities"));
    ASSERT_TRUE(QDir().mkpath(nested));
    const QString utility = makeTestBundle(nested, QStringLiteral("Disk.app"),
                                           {{identifierKey, QStringLiteral("com.example.disk")}});
    const QString elsewhere = folder_.filePath(QStringLiteral("elsewhere"));
    // Not under an application folder, so it can be found only because it runs.
    const QString runningPath = makeTestBundle(
        elsewhere, QStringLiteral("Far.app"),
        {{identifierKey, QStringLiteral("com.example.far")}, {executableKey, QStringLiteral("Far")}});
    const auto child = start(runningPath);
    LinuxWorkspace workspace(options());

    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.example.disk")), utility);
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.example.far")), runningPath);
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.example.none")), std::nullopt);
}

// Icons read on the main thread and icons prepared off it behave alike: the preparation's icon
// keeps its handle, and a replaced icon file is read afresh.
struct FileIconCase {
    const char* name;
    bool prepared;
};

// Takes over the bundle helpers and adds a parameter, so one test body runs for both ways of
// reading.
class WorkspaceFileIconTest : public WorkspaceLinuxTest, public testing::WithParamInterface<FileIconCase> {};

TEST_P(WorkspaceFileIconTest, FileIconsKeepTheirHandleWhileTheFileIsUnchanged) {
    const QString app = bundle(QStringLiteral("Paint.app"), QStringLiteral("com.example.paint"),
                               {{QStringLiteral("CFBundleIconFile"), QStringLiteral("paint.png")}});
    writeTestIcon(app, QStringLiteral("paint.png"), Qt::blue, 128);
    const QString document = folder_.filePath(QStringLiteral("notes.txt"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LinuxWorkspace workspace(options());
    // A bundle, a document, a folder and a path that doesn't exist: even the last gets an icon.
    const QStringList paths{app, document, applications_, folder_.filePath(QStringLiteral("missing"))};
    if (GetParam().prepared) {
        bool prepared = false;
        workspace.prepareIconsForFiles(paths, 32, [&] { prepared = true; });
        ASSERT_TRUE(waitUntil([&] { return prepared; }));
    }

    for (const QString& path : paths) {
        const ImageRef icon = workspace.iconForFile(path, 32);
        ASSERT_TRUE(icon) << path.toStdString();
        EXPECT_EQ(icon->size(), QSize(32, 32));
        EXPECT_EQ(workspace.iconForFile(path, 32), icon);
        EXPECT_NE(workspace.iconForFile(path, 64), icon);
    }
    const ImageRef appIcon = workspace.iconForFile(app, 32);
    EXPECT_EQ(appIcon->pixelColor(16, 16), QColor(Qt::blue));

    writeTestIcon(app, QStringLiteral("paint.png"), Qt::green, 256);
    // appIcon is still held, so the new picture can't lie at the same address and the handles can
    // be compared.
    const ImageRef changed = workspace.iconForFile(app, 32);
    EXPECT_NE(changed, appIcon);
    EXPECT_EQ(changed->pixelColor(16, 16), QColor(Qt::green));
}

INSTANTIATE_TEST_SUITE_P(Reading, WorkspaceFileIconTest,
                         testing::Values(FileIconCase{"on_the_main_thread", false},
                                         FileIconCase{"prepared_off_the_main_thread", true}),
                         [](const testing::TestParamInfo<FileIconCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(WorkspaceLinuxTest, NamedIconsComeFromTheIconTheme) {
    LinuxWorkspace workspace(options());
    const ImageRef empty = workspace.iconNamed(QStringLiteral("user-trash"), 32);
    const ImageRef full = workspace.iconNamed(QStringLiteral("user-trash-full"), 32);
    ASSERT_TRUE(empty && full);
    EXPECT_EQ(empty->size(), QSize(32, 32));
    // Compares the pixels, unlike the next line, which compares handles.
    EXPECT_NE(*empty, *full);
    EXPECT_EQ(workspace.iconNamed(QStringLiteral("user-trash"), 32), empty) << "one handle per name and size";
    // No general icon is put in place of an unknown name.
    EXPECT_EQ(workspace.iconNamed(QStringLiteral("no-such-icon-name"), 32), nullptr);
}

TEST_F(WorkspaceLinuxTest, ActivateAndHideAreTheWorkspacesOwnState) {
    const auto child = start(bundle(QStringLiteral("Web.app"), QStringLiteral("com.example.web")));
    LinuxWorkspace workspace(options());
    const Recorder activated(workspace, Workspace::didActivateApplication);
    const Recorder hidden(workspace, Workspace::didHideApplication);
    const Recorder unhidden(workspace, Workspace::didUnhideApplication);

    workspace.activate(child->pid());
    // Hiding twice is posted once, as the second call changes nothing. Hiding also leaves the
    // application active.
    workspace.setHidden(child->pid(), true);
    workspace.setHidden(child->pid(), true);
    const auto application = applicationOf(workspace, child->pid());
    ASSERT_TRUE(application);
    EXPECT_TRUE(application->isActive);
    EXPECT_TRUE(application->isHidden);
    workspace.setHidden(child->pid(), false);
    workspace.activate(1); // no application
    EXPECT_TRUE(activated.has(child->pid()));
    // The total, not only the child's count, so it also shows that nothing was posted for process
    // 1.
    EXPECT_EQ(activated.count(), 1u);
    EXPECT_EQ(hidden.count(), 1u);
    EXPECT_EQ(unhidden.count(), 1u);
    EXPECT_FALSE(applicationOf(workspace, child->pid())->isHidden);
}

TEST_F(WorkspaceLinuxTest, WakeFromLogindIsPosted) {
    PrivateBus bus;
    ASSERT_TRUE(busDaemonStarted(bus.address()));
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    // The name is registered on the test's own bus, which the options pass to the workspace as the
    // system bus.
    ASSERT_TRUE(logind.registerService(WakeWatcher::loginService));
    LinuxWorkspace::Options withBus = options();
    withBus.systemBus = bus.connect(QStringLiteral("workspace"));
    LinuxWorkspace workspace(withBus);
    const Recorder woke(workspace, Workspace::didWake);

    // logind sends true before the machine sleeps and false after it wakes, so only the second
    // signal is a wake.
    for (const bool sleeping : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            WakeWatcher::loginPath, WakeWatcher::loginManagerInterface, WakeWatcher::prepareForSleepSignal);
        signal << sleeping;
        ASSERT_TRUE(logind.send(signal));
    }
    ASSERT_TRUE(waitUntil([&] { return woke.count() > 0; }));
    EXPECT_EQ(woke.count(), 1u) << "going to sleep is no wake";
}

TEST_F(WorkspaceLinuxTest, MountAndUnmountArePosted) {
    const QString point = folder_.filePath(QStringLiteral("volume"));
    ASSERT_TRUE(QDir().mkpath(point));
    LinuxWorkspace workspace(options());
    const Recorder mounted(workspace, Workspace::didMount);
    const Recorder unmounted(workspace, Workspace::didUnmount);

    // Mounting usually needs superuser rights; without them the test is skipped.
    if (::mount("pilvo-test", QFile::encodeName(point).constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    }
    // The outcome is kept and checked after the unmount, so a failure doesn't leave the volume
    // mounted in the temporary folder.
    const bool sawMount = waitUntil([&] { return mounted.count() == 1; });
    ASSERT_EQ(::umount(QFile::encodeName(point).constData()), 0);
    EXPECT_TRUE(sawMount);
    EXPECT_TRUE(waitUntil([&] { return unmounted.count() == 1; }));
}

TEST_F(WorkspaceLinuxTest, RecycleMovesWhatItCanAndReportsTheRestLater) {
    const QByteArray savedHome = qgetenv("HOME");
    // The fixture leaves HOME alone, so this test sets it to have its own .Trash.
    qputenv("HOME", QFile::encodeName(folder_.path()));
    const QString kept = folder_.filePath(QStringLiteral("a.txt"));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LinuxWorkspace workspace(options());
    std::optional<std::optional<Error>> result;
    // The missing file comes first: its failure must not stop the move of a.txt.
    workspace.recycle({folder_.filePath(QStringLiteral("missing.txt")), kept},
                      [&](std::optional<Error> error) { result = std::move(error); });
    EXPECT_FALSE(result) << "the completion comes later";
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // Put back only now, because the move may read HOME until the completion comes.
    qputenv("HOME", savedHome);
    ASSERT_TRUE(*result);
    // The error names the file without its folder.
    EXPECT_EQ((*result)->message(), Error::posix(ENOENT, QStringLiteral("missing.txt")).message());
    EXPECT_TRUE(QFileInfo::exists(folder_.filePath(QStringLiteral(".Trash/a.txt"))));
    EXPECT_FALSE(QFileInfo::exists(kept));
}

} // namespace
} // namespace pilvo
