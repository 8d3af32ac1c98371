/*
 * Runs TrashStateMonitor on real temporary folders with real inotify watches, and with fakes for
 * preferences and the workspace. The static helpers that judge one folder, list the folders and
 * read the stored flag are tested first as tables of cases. The fixture then builds whole monitors
 * through start(), whose injected functions read the fixture's own fields, so a test sets folders,
 * interval and failures before starting. Results arrive asynchronously: tests poll for a state
 * together with its source, and watch for a quiet period where nothing may happen. What the
 * injected functions share with a test is atomic or guarded by one mutex.
 */
#include "core/error.h"
#include "model/trash_state_monitor.h"
#include "platform/linux/inotify_path_watches.h"
#include "support/event_wait.h"
#include "support/fake_preference_service.h"
#include "support/fake_workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace pilvo {
namespace {

// With an hour between ticks the timer stays out of a test, so a later scan must come from a
// watch, a workspace event or refresh(). Tests of the timer itself set a short interval before
// start().
constexpr std::chrono::hours noTimer(1);
// Longer than a merged scan takes; only bounds the wait for something that must not happen.
constexpr std::chrono::milliseconds quietPeriod(400);

// WriteOnly truncates, so touching an existing file rewrites it, which is how a test makes a
// watched file change. A failed open ends this function only: the calling test goes on with the
// failure recorded.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// Root passes every permission check; with the override capabilities dropped from this thread (and
// the threads it starts meanwhile) the folder modes count as for any user.
class PermissionChecks {
public:
    // Only the effective set is reduced. The permitted set keeps both capabilities, and that is
    // what lets the destructor raise them again without further privilege.
    PermissionChecks() {
        ::syscall(SYS_capget, &header_, saved_);
        // Version 3 of the capability interface passes 64 capabilities as two 32-bit structs, so
        // both have to be read and written.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // The two capabilities have the numbers 1 and 2, so the mask is 2 | 4 = 6 and touches the
        // first struct only.
        const unsigned overrides = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~overrides;
        ::syscall(SYS_capset, &header_, reduced);
    }
    // Capabilities belong to a thread, so the object must be destroyed on the thread that made it;
    // otherwise that thread would stay reduced.
    ~PermissionChecks() { ::syscall(SYS_capset, &header_, saved_); }
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;

private:
    // The 0 is the thread id and means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

TEST(TrashDirectoryStateTest, JudgesAFolderByItsFirstRealEntry) {
    const QTemporaryDir root;
    const QDir dir(root.path());
    dir.mkpath(QStringLiteral("empty"));
    dir.mkpath(QStringLiteral("placeholders"));
    touch(dir.filePath(QStringLiteral("placeholders/.DS_Store")));
    touch(dir.filePath(QStringLiteral("placeholders/.localized")));
    dir.mkpath(QStringLiteral("one"));
    touch(dir.filePath(QStringLiteral("one/.hidden")));
    touch(dir.filePath(QStringLiteral("file")));
    dir.mkpath(QStringLiteral("locked"));
    touch(dir.filePath(QStringLiteral("locked/document")));
    // The mode goes to 000 only after the document is inside; the other way round an ordinary user
    // could not create it. Were the folder readable, its document would make it full, so unknown
    // can only come from the refused read.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::Permissions());

    const struct {
        const char* name;
        const char* path;
        TrashState state;
    } cases[] = {
        {"an empty folder is empty", "empty", TrashState::empty},
        {"only .DS_Store and .localized is empty", "placeholders", TrashState::empty},
        {"one hidden entry is full", "one", TrashState::full},
        {"a missing folder is empty", "missing", TrashState::empty},
        {"a file in place of the folder is unknown", "file", TrashState::unknown},
        {"a folder that may not be read is unknown", "locked", TrashState::unknown},
    };
    // Made after the folders are set up and kept alive through the loop. Without it a run as root
    // would read the locked folder and get full.
    const PermissionChecks permissions;
    for (const auto& c : cases) {
        EXPECT_EQ(TrashStateMonitor::directoryState(dir.filePath(QString::fromUtf8(c.path))), c.state)
            << c.name;
    }
}

TEST(TrashDirectoriesTest, HomeTrashThenEachOtherLocalVolumeOnce) {
    const QString home = QStringLiteral("/home/ann");
    // The USB volume is listed twice, the second time with a trailing slash, yet one entry is
    // expected. The user id 501 becomes the last path component, so each user has an own folder on
    // a shared volume.
    const std::vector<MountedVolume> volumes{
        {QStringLiteral("/"), true},
        {QStringLiteral("/home"), true},
        {QStringLiteral("/media/ann/USB"), true},
        {QStringLiteral("/mnt/share"), false},
        {QStringLiteral("/mnt/unreadable"), std::nullopt},
        {QStringLiteral("/media/ann/USB/"), true},
    };
    EXPECT_EQ(TrashStateMonitor::systemTrashDirectories(home, 501, volumes),
              (QStringList{QStringLiteral("/home/ann/.Trash"), QStringLiteral("/media/ann/USB/.Trashes/501"),
                           QStringLiteral("/mnt/unreadable/.Trashes/501")}))
        << "the root and the home's volume use the home's Trash; a network volume has none; a volume "
           "whose locality is unknown counts as local";
}

// A QVariant holding 1 would convert to true, so the number case shows that the stored type is
// checked and not merely whether the value converts.
TEST(NativeTrashFullTest, OnlyABooleanCounts) {
    FakePreferenceService preferences;
    const auto dock = preferences.fakeDomain(QStringLiteral("com.apple.dock"));
    const struct {
        const char* name;
        QVariantMap stored;
        std::optional<bool> full;
    } cases[] = {
        {"true is full", {{"trash-full", true}}, true},
        {"false is empty", {{"trash-full", false}}, false},
        {"a number is no flag", {{"trash-full", 1}}, std::nullopt},
        {"a missing key is no flag", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        dock->setStored(c.stored);
        EXPECT_EQ(TrashStateMonitor::nativeTrashFull(*dock), c.full) << c.name;
    }
    // A true flag is stored first, so the missing answer below cannot be put down to an absent
    // key.
    dock->setStored({{"trash-full", true}});
    dock->failNextSynchronize();
    EXPECT_EQ(TrashStateMonitor::nativeTrashFull(*dock), std::nullopt) << "a domain that cannot be read";
}

// Real inotify watches that also keep the paths they watch and every path they were asked for.
class RecordingWatches final : public PathWatches {
public:
    // Takes over the real watches but only shares the lists and the mutex, so the record goes on
    // across the monitors a test starts one after another and can be read from the fixture.
    RecordingWatches(std::unique_ptr<PathWatches> watches, std::shared_ptr<std::mutex> mutex,
                     std::shared_ptr<QStringList> added, std::shared_ptr<QStringList> asked)
        : watches_(std::move(watches)), mutex_(std::move(mutex)), added_(std::move(added)),
          asked_(std::move(asked)) {}

    int add(const QString& path) override {
        // The real call is made before the lock is taken, so the mutex covers the lists alone.
        const int watch = watches_->add(path);
        const std::lock_guard lock(*mutex_);
        asked_->append(path);
        // A negative result means that no watch was set. The path then stays in the asked list
        // only, which lets a test tell a refused request from one never made.
        if (watch >= 0) {
            added_->append(path);
        }
        return watch;
    }
    // The lists keep removed paths: they are a history in order of adding, not the set of live
    // watches. Their last entry is therefore the latest watch set.
    void remove(int watch) override { watches_->remove(watch); }

private:
    std::unique_ptr<PathWatches> watches_;
    std::shared_ptr<std::mutex> mutex_;
    std::shared_ptr<QStringList> added_;
    std::shared_ptr<QStringList> asked_;
};

class TrashStateMonitorTest : public ::testing::Test {
protected:
    // The Trash exists before any test body runs; a test that needs it missing removes it before
    // start().
    TrashStateMonitorTest() { QDir().mkpath(trash()); }

    QString trash() const { return home.filePath(QStringLiteral(".Trash")); }
    QString preferenceFile() const { return home.filePath(QStringLiteral("com.apple.dock.plist")); }

    // Can be called again within a test: the new monitor replaces the old one and reads the fields
    // as they are by then.
    void start() {
        TrashStateMonitor::Dependencies dependencies;
        dependencies.trashDirectories = [this] {
            // One call stands for one scan. The count goes up before the possible throw, so a
            // failing scan is counted as well.
            ++scans;
            if (directoriesFail) {
                throw Error(QStringLiteral("Mounted Trash locations could not be determined."));
            }
            return folders;
        };
        dependencies.nativeStateProvider = [this]() -> std::optional<bool> {
            // Pairs with the locks a test takes when it sets the flag while the monitor is
            // running.
            const std::lock_guard lock(*mutex);
            return native;
        };
        dependencies.refreshInterval = interval;
        dependencies.watches = [this](PathWatches::Handler handler) -> std::unique_ptr<PathWatches> {
            return std::make_unique<RecordingWatches>(InotifyPathWatches::create(std::move(handler)), mutex,
                                                      watched, asked);
        };
        dependencies.workspace = &workspace;
        dependencies.preferenceFile = preferenceFile();
        monitor = std::make_unique<TrashStateMonitor>(std::move(dependencies));
        monitor->onChange = [this](TrashState state) { reported.push_back(state); };
    }

    // State and source must match in the same poll. The state alone would not do where only the
    // source moves, as when the native flag says full for a Trash already found full.
    bool waitFor(TrashState state, const QString& source = QStringLiteral("filesystem")) {
        return waitUntil(
            [&] { return monitor->currentState() == state && monitor->currentSource() == source; });
    }

    QStringList watchedPaths() const {
        // Hands out a copy made under the lock, so the caller can inspect it while the monitor
        // goes on adding watches.
        const std::lock_guard lock(*mutex);
        return *watched;
    }

    QStringList askedPaths() const {
        const std::lock_guard lock(*mutex);
        return *asked;
    }

    QTemporaryDir home;
    FakeWorkspace workspace;
    // Built from the temporary directory, so it must stay declared after it: members are
    // initialised in order of declaration.
    QStringList folders{trash()};
    std::chrono::milliseconds interval = noTimer;
    std::atomic<bool> directoriesFail = false;
    std::atomic<int> scans = 0;
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    // Guarded by the mutex. While it holds no value, the monitor's answer comes from the folders.
    std::optional<bool> native;
    std::shared_ptr<QStringList> watched = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
    // Declared after the fields that the dependency functions read through the fixture, so it is
    // destroyed before them.
    std::unique_ptr<TrashStateMonitor> monitor;
    std::vector<TrashState> reported;
};

TEST_F(TrashStateMonitorTest, FollowsFilesMovedInAndOutOfTheTrash) {
    // The placeholder is there from the start, so the first state has to be empty although the
    // folder holds a file.
    touch(trash() + QStringLiteral("/.DS_Store"));
    start();
    ASSERT_TRUE(waitFor(TrashState::empty));
    // Made outside and then renamed, so the Trash sees an entry moved in rather than one created
    // there.
    touch(home.filePath(QStringLiteral("letter")));
    ASSERT_TRUE(QFile::rename(home.filePath(QStringLiteral("letter")), trash() + QStringLiteral("/letter")));
    ASSERT_TRUE(waitFor(TrashState::full));
    ASSERT_TRUE(QFile::remove(trash() + QStringLiteral("/letter")));
    ASSERT_TRUE(waitFor(TrashState::empty));
    EXPECT_EQ(reported, (std::vector{TrashState::empty, TrashState::full, TrashState::empty}));
}

TEST_F(TrashStateMonitorTest, AMissingTrashIsWatchedThroughItsParentUntilItExists) {
    ASSERT_TRUE(QDir(trash()).removeRecursively());
    start();
    ASSERT_TRUE(waitFor(TrashState::empty));
    EXPECT_EQ(watchedPaths().last(), home.path());

    ASSERT_TRUE(QDir().mkpath(trash()));
    // The letter below may be added only after the watch has moved. With no timer running, full
    // can then be reached only through the new watch on the folder itself.
    ASSERT_TRUE(waitUntil([&] { return watchedPaths().last() == trash(); }))
        << "the watch moves to the folder";
    touch(trash() + QStringLiteral("/letter"));
    EXPECT_TRUE(waitFor(TrashState::full));
}

TEST_F(TrashStateMonitorTest, AFolderWhoseParentIsMissingTooIsAskedForOnceYetStillScanned) {
    // Neither the volume nor its .Trashes folder exists, so there is no parent that could be
    // watched in its place.
    const QString volumeTrash = home.filePath(QStringLiteral("volume/.Trashes/501"));
    folders = {trash(), volumeTrash};
    interval = std::chrono::milliseconds(50);
    start();
    ASSERT_TRUE(waitFor(TrashState::empty));
    // Three more scans give the monitor three chances to ask again. Refused requests are recorded
    // too, so a count of 1 shows that it did not.
    const int first = scans;
    ASSERT_TRUE(waitUntil([&] { return scans >= first + 3; }));
    EXPECT_EQ(askedPaths().count(volumeTrash), 1) << "not asked for anew each tick";

    ASSERT_TRUE(QDir().mkpath(volumeTrash));
    touch(volumeTrash + QStringLiteral("/letter"));
    EXPECT_TRUE(waitFor(TrashState::full)) << "the timer's scans look into it";
}

TEST_F(TrashStateMonitorTest, AnUnreadableFolderMakesTheStateUnknownUnlessAnotherIsFull) {
    const QString locked = home.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // The locked folder comes first, so full is expected even though an unreadable folder was met
    // before the full one.
    folders = {locked, trash()};
    touch(trash() + QStringLiteral("/letter"));
    // Must come before start(): threads that the monitor starts inherit the reduced capabilities,
    // while threads already running would keep theirs.
    const PermissionChecks permissions;
    start();
    ASSERT_TRUE(waitFor(TrashState::full));

    ASSERT_TRUE(QFile::remove(trash() + QStringLiteral("/letter")));
    ASSERT_TRUE(waitFor(TrashState::unknown, QStringLiteral("filesystem unavailable")));
    // Unknown is reported here because it replaces full, unlike a state that is unknown from the
    // start.
    EXPECT_EQ(reported, (std::vector{TrashState::full, TrashState::unknown}));
}

TEST_F(TrashStateMonitorTest, NoFoldersToLookIntoIsUnknownAndNotReported) {
    const struct {
        const char* name;
        QStringList folders;
        bool fail;
    } cases[] = {
        {"the folders cannot be had", {}, true},
        {"there are no folders", {}, false},
    };
    for (const auto& c : cases) {
        folders = c.folders;
        directoriesFail = c.fail;
        // The rounds share the fixture, so reports are cleared before the next monitor starts.
        reported.clear();
        start();
        EXPECT_TRUE(waitFor(TrashState::unknown, QStringLiteral("filesystem unavailable"))) << c.name;
        EXPECT_TRUE(reported.empty()) << c.name << ": the state stayed unknown; only the source changed";
        EXPECT_EQ(watchedPaths().last(), home.path())
            << c.name << ": only the preference file (missing) is watched";
    }
}

TEST_F(TrashStateMonitorTest, TheSystemDocksFlagWinsAndItsChangeOfSourceAloneIsNotReported) {
    touch(trash() + QStringLiteral("/letter"));
    touch(preferenceFile());
    start();
    ASSERT_TRUE(waitFor(TrashState::full));
    {
        const std::lock_guard lock(*mutex);
        native = true;
        // Drops the watches recorded so far, so the check at the end sees only those added after
        // the first change.
        watched->clear();
    }
    touch(preferenceFile()); // the system Dock writes its preferences
    ASSERT_TRUE(waitFor(TrashState::full, QStringLiteral("native Dock")));
    EXPECT_EQ(reported, std::vector{TrashState::full});

    {
        const std::lock_guard lock(*mutex);
        native = false;
    }
    // The second change alters the file's mode and not its contents, so the watch has to notice
    // attribute changes too.
    QFile::setPermissions(preferenceFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(waitFor(TrashState::empty, QStringLiteral("native Dock"))) << "whatever the folder holds";
    EXPECT_EQ(watchedPaths(), (QStringList{preferenceFile(), preferenceFile()}))
        << "only the preference file is watched, once after each change";
}

TEST_F(TrashStateMonitorTest, ABurstOfChangesCostsOneScan) {
    start();
    ASSERT_TRUE(waitFor(TrashState::empty));
    const int before = scans;
    // Each round gives two reasons to scan, a new file and an explicit refresh(), so twenty
    // requests have to merge into one scan.
    for (int i = 0; i < 10; ++i) {
        touch(trash() + QStringLiteral("/letter-%1").arg(i));
        monitor->refresh();
    }
    ASSERT_TRUE(waitFor(TrashState::full));
    // Waiting for a second scan has to time out. The equality after it then rules out a late one
    // within that period.
    EXPECT_FALSE(waitUntil([&] { return scans > before + 1; }, quietPeriod));
    EXPECT_EQ(scans, before + 1);
}

TEST_F(TrashStateMonitorTest, TheTimerAndWorkspaceEventsRescan) {
    start();
    ASSERT_TRUE(waitFor(TrashState::empty));
    for (const QString& name : {Workspace::didMount, Workspace::didUnmount, Workspace::didWake}) {
        // Read anew for each event, so a scan caused by the previous one cannot satisfy this wait
        // unless it is still under way.
        const int before = scans;
        workspace.post(name);
        EXPECT_TRUE(waitUntil([&] { return scans > before; })) << name.toStdString();
    }

    // The old monitor goes first, because both would add to the same scan counter.
    monitor.reset();
    interval = std::chrono::milliseconds(100);
    start();
    // The scan at start may or may not be counted yet. Even if it is one of the three awaited, the
    // other two need ticks.
    const int first = scans;
    EXPECT_TRUE(waitUntil([&] { return scans >= first + 3; })) << "a scan at start, then one per tick";
}

TEST_F(TrashStateMonitorTest, NothingIsReportedAfterStop) {
    start();
    ASSERT_TRUE(waitFor(TrashState::empty));
    monitor->stop();
    // A file, a refresh() and a mount each would have led to a scan before stop(); now the state
    // must stay empty for the whole quiet period.
    touch(trash() + QStringLiteral("/letter"));
    monitor->refresh();
    workspace.post(Workspace::didMount);
    EXPECT_FALSE(waitUntil([&] { return monitor->currentState() != TrashState::empty; }, quietPeriod));
    EXPECT_EQ(reported, std::vector{TrashState::empty});
}

} // namespace
} // namespace pilvo
