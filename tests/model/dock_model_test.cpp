/*
 * Exercises the tiles of DockModel that do not come from pins: Finder, the running applications
 * and the Trash, with their icons, titles and badges. The fixture stores an empty pin list, and
 * its providers read fixture fields at the moment they are called, so a test changes a field and
 * calls refresh to make the model see it. Workspace events such as launch, activate or hide
 * refresh the model on their own. The counter behind onChange shows whether a refresh altered the
 * snapshot, and it starts at zero after the first build.
 */
#include "model/dock_artwork.h"
#include "model/dock_model.h"
#include "model/dock_model_items.h"
#include "model/dock_preferences.h"
#include "platform/property_list.h"
#include "support/fake_clock.h"
#include "support/fake_preference_service.h"
#include "support/fake_process_info.h"
#include "support/fake_workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// The path under /Applications need not exist, and the identifier defaults to "test." and the
// name. Calling it twice with one name gives two instances of the same bundle.
RunningApplication application(const QString& name, std::optional<QString> bundleID = std::nullopt) {
    RunningApplication app;
    app.bundleURL = QStringLiteral("/Applications/%1.app").arg(name);
    app.bundleIdentifier = bundleID ? bundleID : QStringLiteral("test.%1").arg(name);
    app.localizedName = name;
    return app;
}

class DockModelTest : public ::testing::Test {
protected:
    // No pins: these tests are about the running applications, not the system Dock import.
    DockModelTest() { defaults.setValue(Pin::storageKey, Pin::encode({})); }

    // Declaration order matters: defaults is built from this service, and the constructor body,
    // which runs after all members exist, can then store the empty list.
    FakePreferenceService preferenceService;
    UserDefaults defaults{preferenceService.domain(programBundleIdentifier)};
    FakeWorkspace workspace;
    FakeProcessInfo process;
    FakeClock clock;
    TrashState trashState = TrashState::unknown;
    bool alwaysEmptyTrash = false;
    bool darkDock = false;
    // Keyed by process, whereas the permissions below are keyed by bundle identifier.
    QHash<pid_t, QString> badgeLabels;
    DockBadgeSettings::Permissions badgePermissions;
    std::unique_ptr<DockModel> model;
    int changes = 0;

    // The lambdas capture the fixture, not its values, so later changes to trashState, darkDock or
    // the badges reach the model without building a new one. Calling it again replaces the model
    // and leaves the counter as it is.
    void makeModel() {
        DockModel::Dependencies dependencies;
        dependencies.defaults = &defaults;
        dependencies.workspace = &workspace;
        dependencies.process = &process;
        dependencies.clock = &clock;
        dependencies.trashStateProvider = [this] { return trashState; };
        dependencies.alwaysEmptyTrashProvider = [this] { return alwaysEmptyTrash; };
        dependencies.darkTrashProvider = [this] { return darkDock; };
        // Tells a process without a label from one whose label is empty, which a plain value
        // lookup would merge.
        dependencies.badgeLabelProvider = [this](pid_t pid) -> std::optional<QString> {
            return badgeLabels.contains(pid) ? std::optional(badgeLabels.value(pid)) : std::nullopt;
        };
        dependencies.badgeSettingsProvider = [this] { return badgePermissions; };
        model = std::make_unique<DockModel>(std::move(dependencies));
        model->onChange = [this] { ++changes; };
    }

    QStringList titles() const { return titlesOf(model->items()); }
    const DockItem& item(const QString& title) const { return itemTitled(model->items(), title); }
};

TEST_F(DockModelTest, DisplayOrderIsFinderRunningApplicationsInFirstSeenOrderThenTrash) {
    const pid_t mail = workspace.launch(application(QStringLiteral("Mail")));
    workspace.launch(application(QStringLiteral("Notes")));
    makeModel();
    EXPECT_EQ(titles(), (QStringList{"Finder", "Mail", "Notes", "Trash"}));

    // Held by reference into the item list, so it is read before the events below make the model
    // rebuild that list.
    const DockItem& finder = model->items().front();
    EXPECT_EQ(finder.id, DockModel::finderID);
    EXPECT_TRUE(finder.isPinned);
    EXPECT_FALSE(finder.runningApplication) << "Finder is listed even when it does not run";
    EXPECT_EQ(model->items().back().id, DockModel::trashID);

    // An application that quits and starts again goes to the end, whatever the workspace order.
    workspace.terminate(mail);
    workspace.launch(application(QStringLiteral("Mail")));
    EXPECT_EQ(titles(), (QStringList{"Finder", "Notes", "Mail", "Trash"}));
}

// The first three applications break one rule each: the activation policy, the missing bundle and
// the program's own process. Finder is an accessory too, but it has a fixed tile, so it is marked
// as running there and adds no second one.
TEST_F(DockModelTest, ListsOnlyRegularApplicationsWithABundleThatAreNotTheProgramItself) {
    RunningApplication accessory = application(QStringLiteral("Helper"));
    accessory.activationPolicy = ActivationPolicy::accessory;
    RunningApplication noBundle = application(QStringLiteral("Loose"));
    noBundle.bundleURL.reset();
    RunningApplication itself = application(QStringLiteral("Pilvo"));
    itself.processIdentifier = process.processIdentifier();
    RunningApplication finder = application(QStringLiteral("Finder"), DockModel::finderID);
    finder.bundleURL = DockModel::finderURL;
    finder.activationPolicy = ActivationPolicy::accessory;
    for (const RunningApplication& app : {accessory, noBundle, itself, finder}) {
        workspace.launch(app);
    }
    makeModel();
    EXPECT_EQ(titles(), (QStringList{"Finder", "Trash"}));
    ASSERT_TRUE(model->items().front().runningApplication) << "an accessory Finder still counts as running";
}

// Both instances share one bundle path and so one tile. The tile stands for the first instance
// until the second becomes active.
TEST_F(DockModelTest, TwoInstancesOfOneBundleGiveOneItemThatPrefersTheActiveOne) {
    const pid_t first = workspace.launch(application(QStringLiteral("Mail")));
    const pid_t second = workspace.launch(application(QStringLiteral("Mail")));
    makeModel();
    ASSERT_EQ(titles(), (QStringList{"Finder", "Mail", "Trash"}));
    EXPECT_EQ(item(QStringLiteral("Mail")).runningApplication->processIdentifier, first);

    workspace.activate(second);
    EXPECT_EQ(item(QStringLiteral("Mail")).runningApplication->processIdentifier, second);
}

TEST_F(DockModelTest, ChangeCallbackFiresOnlyForAVisibleChange) {
    const pid_t mail = workspace.launch(application(QStringLiteral("Mail")));
    makeModel();
    model->refresh();
    EXPECT_EQ(changes, 0) << "nothing a tile shows changed";

    workspace.activate(mail); // the notification refreshes the model
    EXPECT_EQ(changes, 1);
    workspace.hide(mail);
    EXPECT_EQ(changes, 2);
    // Waking alters nothing on a tile, so the counter stays at 2.
    workspace.post(Workspace::didWake);
    EXPECT_EQ(changes, 2);
    workspace.launch(application(QStringLiteral("Notes")));
    EXPECT_EQ(changes, 3);
}

// Notes keeps running throughout, so the caches have something legitimate to hold while three
// other applications come and go.
TEST_F(DockModelTest, ApplicationsThatQuitLeaveNothingInTheItemCachesOrTheArtworkCache) {
    QImage pixels(16, 16, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::red);
    workspace.launch(application(QStringLiteral("Notes")));
    makeModel();
    QStringList quit;
    for (int round = 0; round < 3; ++round) {
        RunningApplication app = application(QStringLiteral("App %1").arg(round));
        app.icon = makeImageRef(pixels);
        const pid_t pid = workspace.launch(app);
        for (const DockItem& item : model->items()) {
            // Fills the artwork cache under the item's id. Without this step the last check would
            // pass even if nothing were ever removed.
            DockArtwork::image(item.icon, item.id); // as the dock draws it
        }
        workspace.terminate(pid);
        quit << *app.bundleURL;
    }

    QSet<QString> shown;
    for (const DockItem& item : model->items()) {
        shown.insert(item.id);
    }
    // The two sets need not be equal: an item on show may be missing from the caches, but nothing
    // may be cached that is no longer shown.
    EXPECT_EQ(model->cachedItemIDs() - shown, QSet<QString>());
    // The artwork cache is reached through static functions and may hold keys of other tests, so
    // only the paths of the applications that quit are looked for.
    EXPECT_EQ(DockArtwork::cachedKeys() & QSet<QString>(quit.begin(), quit.end()), QSet<QString>());
}

TEST_F(DockModelTest, TitlesLoseAnAppExtensionInAnyLetterCase) {
    const std::pair<QString, QString> cases[] = {
        {"Editor.app", "Editor"}, {"Editor.APP", "Editor"}, {".app", ""}, {"Editor.apps", "Editor.apps"}};
    // Each round ends with the application terminated, so position 1, right after Finder, belongs
    // to the one under test. It is found by position because its title may be empty.
    for (const auto& [name, expected] : cases) {
        RunningApplication app = application(QStringLiteral("Editor"));
        app.localizedName = name;
        const pid_t pid = workspace.launch(app);
        makeModel();
        EXPECT_EQ(model->items()[1].title, expected) << name.toStdString();
        workspace.terminate(pid);
    }
}

// Text and picture follow different rules: the text reports the current state, even an unknown
// one, while the picture stays at the last known look. With the always-empty setting on, a full
// Trash gets a text of its own.
TEST_F(DockModelTest, TrashShowsItsStateAndKeepsTheLastKnownLookWhenUnknown) {
    trashState = TrashState::full;
    makeModel();
    const ImageRef fullIcon = model->items().back().icon;
    EXPECT_EQ(model->items().back().detail, QStringLiteral("Trash contains items. Click to open Trash."));

    trashState = TrashState::unknown;
    model->refresh();
    EXPECT_EQ(model->items().back().detail,
              QStringLiteral("Trash status is unavailable. Click to open Trash."));
    EXPECT_EQ(model->items().back().icon, fullIcon);

    trashState = TrashState::empty;
    model->refresh();
    EXPECT_EQ(model->items().back().detail, QStringLiteral("Trash is empty. Click to open Trash."));

    alwaysEmptyTrash = true;
    trashState = TrashState::full;
    model->refresh();
    EXPECT_EQ(model->items().back().detail,
              QStringLiteral("Always-empty appearance. Click to open Trash. Files remain in the Trash."));
}

ImageRef filled(QColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return makeImageRef(std::move(image));
}

// The first build is not counted. Emptying is the first change; the second keeps the green picture
// but replaces the text that says the Trash is empty.
TEST_F(DockModelTest, TrashPictureFollowsTheStateAndAlwaysEmptyFromTheThemesTwoIcons) {
    workspace.setNamedIcon(DockModel::emptyTrashIconName, filled(Qt::green));
    workspace.setNamedIcon(DockModel::fullTrashIconName, filled(Qt::red));
    const auto trashColour = [this] { return model->items().back().icon->pixelColor(0, 0); };
    trashState = TrashState::full;
    makeModel();
    EXPECT_EQ(trashColour(), QColor(Qt::red));
    trashState = TrashState::empty;
    model->refresh();
    EXPECT_EQ(trashColour(), QColor(Qt::green)) << "a Trash full at the first look shows empty once emptied";
    trashState = TrashState::full;
    alwaysEmptyTrash = true;
    model->refresh();
    EXPECT_EQ(trashColour(), QColor(Qt::green)) << "always empty wins";
    EXPECT_EQ(changes, 2);
}

// Both looks start from the same named icon, so the theme is what sets them apart. Switching back
// returns the earlier object, so going to and fro does not create a new image each time.
TEST_F(DockModelTest, SwitchingBetweenLightAndDarkGivesTheTrashAnotherImageObject) {
    workspace.setNamedIcon(DockModel::emptyTrashIconName, filled(Qt::green));
    trashState = TrashState::empty;
    makeModel();
    const ImageRef light = model->items().back().icon;
    darkDock = true;
    model->refresh();
    const ImageRef dark = model->items().back().icon;
    EXPECT_NE(dark, light);
    EXPECT_EQ(changes, 1) << "a different object is a change of the snapshot";
    darkDock = false;
    model->refresh();
    EXPECT_EQ(model->items().back().icon, light) << "each look keeps its object";
}

TEST_F(DockModelTest, MountEmptiesTheIdCachesAndRefreshes) {
    workspace.launch(application(QStringLiteral("Mail")));
    makeModel();
    // Construction asks for the running applications as well, so the test counts from here and
    // expects exactly one more call for the mount.
    const int before = workspace.runningApplicationsCalls();
    workspace.post(Workspace::didMount);
    EXPECT_EQ(workspace.runningApplicationsCalls(), before + 1);
    EXPECT_EQ(titles(), (QStringList{"Finder", "Mail", "Trash"}));
}

// A bundle folder on disk, so that the model reads its identifier.
QString makeBundle(const QTemporaryDir& folder, const QString& name, const QString& identifier) {
    const QString path = folder.filePath(name + QStringLiteral(".app"));
    QDir().mkpath(path + QStringLiteral("/Contents"));
    // The destructor closes the file on return, so the property list is complete on disk before a
    // model reads it.
    QFile info(path + QStringLiteral("/Contents/Info.plist"));
    info.open(QIODevice::WriteOnly);
    info.write(PropertyList::encodeXML(QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}}));
    return path;
}

// The application still reports the identifier test.Calendar; com.apple.iCal stands in the
// bundle's Info.plist alone, so the model must take it from there.
TEST_F(DockModelTest, TheLiveCalendarIconShowsTodayAndTurnsOverAtMidnight) {
    const QTemporaryDir bundles;
    RunningApplication calendar = application(QStringLiteral("Calendar"));
    calendar.bundleURL = makeBundle(bundles, QStringLiteral("Calendar"), QStringLiteral("com.apple.iCal"));
    workspace.launch(calendar);
    defaults.setValue(PreferenceKey::liveCalendarIcon, true);
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 58), QTimeZone::utc()));
    makeModel();
    const ImageRef today = item(QStringLiteral("Calendar")).icon;
    EXPECT_EQ(today->size(), QSize(512, 512)) << "the drawn date, not the 128-pixel plain icon";

    // One second later it is 23:59:59 on the same day, so the very same image object must stay.
    // Two more seconds give 00:00:01 on 6 March, and the icon is drawn anew.
    clock.advance(1);
    model->refresh();
    EXPECT_EQ(item(QStringLiteral("Calendar")).icon, today);
    EXPECT_EQ(changes, 0);
    clock.advance(2);
    model->refresh();
    EXPECT_NE(item(QStringLiteral("Calendar")).icon, today) << "a new day";
    EXPECT_EQ(changes, 1);

    // The setting is read again on refresh, so turning it off works without a new model.
    defaults.setValue(PreferenceKey::liveCalendarIcon, false);
    model->refresh();
    EXPECT_EQ(item(QStringLiteral("Calendar")).icon->size(), QSize(128, 128)) << "the bundle's own icon";
}

// Mail has no entry in the permissions and is therefore allowed, and its label " 3\n" is trimmed
// to "3". Notes is denied through its identifier, which is also written to a bundle on disk. Chat
// is allowed, but a count of "0" shows nothing.
TEST_F(DockModelTest, BadgesShowForRunningApplicationsThatAreNotDenied) {
    const QTemporaryDir bundles;
    const pid_t mail = workspace.launch(application(QStringLiteral("Mail")));
    RunningApplication notesApplication = application(QStringLiteral("Notes"));
    notesApplication.bundleURL = makeBundle(bundles, QStringLiteral("Notes"), QStringLiteral("test.Notes"));
    const pid_t notes = workspace.launch(notesApplication);
    const pid_t chat = workspace.launch(application(QStringLiteral("Chat")));
    badgeLabels = {{mail, QStringLiteral(" 3\n")}, {notes, QStringLiteral("7")}, {chat, QStringLiteral("0")}};
    badgePermissions = {{QStringLiteral("test.Notes"), false}};
    makeModel();
    EXPECT_EQ(item(QStringLiteral("Mail")).badge, QStringLiteral("3")) << "cleaned; no record means allowed";
    EXPECT_EQ(item(QStringLiteral("Notes")).badge, std::nullopt) << "denied";
    EXPECT_EQ(item(QStringLiteral("Chat")).badge, std::nullopt) << "a zero count is no badge";

    badgeLabels[mail] = QStringLiteral("4");
    model->refresh();
    EXPECT_EQ(item(QStringLiteral("Mail")).badge, QStringLiteral("4"));
    EXPECT_EQ(changes, 1) << "a new badge is a visible change";
}

} // namespace
} // namespace pilvo
