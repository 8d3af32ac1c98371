/*
 * Exercises the pin list of DockModel from the first import to a restart. A test prepares a stored
 * list or a system Dock domain, calls makeModel, acts through pin, move, remove or
 * restoreSystemPins, and compares the titles on show with the pins decoded from the preference
 * store. The services are fakes, but the folders are real ones in a temporary directory, because
 * existence and symbolic links are checked on disk. Whatever the model takes at construction must
 * be in place before makeModel. Calling makeModel again on the same store plays a restart.
 */
#include "model/dock_model.h"
#include "model/dock_model_items.h"
#include "model/folder_access_store.h"
#include "model/pin_printing.h"
#include "model/recording_bookmarks.h"
#include "platform/file_system.h"
#include "platform/property_list.h"
#include "support/event_wait.h"
#include "support/fake_appearance.h"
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

using Kind = DockItem::Kind;

// Nests the URL under tile-data, file-data and _CFURLString, the shape the import reads. The
// string may be a file URL with a trailing slash or a plain path; the first test passes both forms
// and expects plain paths in the stored pins.
QVariantMap dockEntry(const QString& url) {
    return {{QStringLiteral("tile-data"),
             QVariantMap{{QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), url}}}}}};
}

// Both keys are set even when a list is empty, so dockWith({maps}, {}) describes a Dock with one
// application and an empty folder side, not one whose folder side is missing.
QVariantMap dockWith(const QStringList& apps, const QStringList& others) {
    QVariantList appEntries, otherEntries;
    for (const QString& url : apps) {
        appEntries << dockEntry(url);
    }
    for (const QString& url : others) {
        otherEntries << dockEntry(url);
    }
    return {{QStringLiteral("persistent-apps"), appEntries},
            {QStringLiteral("persistent-others"), otherEntries}};
}

// Each call makes a new image object, so two calls with Qt::red give equal pixels under different
// references. The icon tests need this to tell identity from equality.
ImageRef filled(QColor color) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return makeImageRef(std::move(image));
}

class DockModelPins : public testing::Test {
protected:
    // Creates missing parents too, so the call for Apps/Mail.app also makes Apps. The check is an
    // EXPECT because the ASSERT macros return without a value and do not compile in a function
    // that returns one.
    QString make(const QString& relative) {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Copies the fixture's settings into a new model, so dockDomain, withFolderAccess and
    // folderArtwork must be set before the call. On a repeated call the new model is built before
    // the old one is destroyed. The callback is attached after construction, so the first build is
    // not counted in changes, and the counter runs on from one model to the next.
    void makeModel() {
        DockModel::Dependencies dependencies;
        dependencies.defaults = &defaults;
        dependencies.workspace = &workspace;
        dependencies.process = &process;
        dependencies.preferences = &preferences;
        dependencies.appearance = &appearance;
        dependencies.systemDockDomain = dockDomain;
        dependencies.folderAccess = withFolderAccess ? &folders : nullptr;
        dependencies.folderArtworkProvider = folderArtwork;
        dependencies.clock = &clock;
        model = std::make_unique<DockModel>(std::move(dependencies));
        model->onChange = [this] { ++changes; };
    }

    QStringList titles() const { return titlesOf(model->items()); }
    const DockItem& item(const QString& title) const { return itemTitled(model->items(), title); }

    // Writes to the preferences behind the model's back. The tests call it before makeModel,
    // because the list is loaded at construction.
    void store(const std::vector<Pin>& pins) { defaults.setValue(Pin::storageKey, Pin::encode(pins)); }
    std::optional<QByteArray> storedBytes() const { return defaults.dataValue(Pin::storageKey); }
    // A missing value and one that does not decode both come back as an empty vector. Where that
    // difference matters, compare storedBytes.
    std::vector<Pin> stored() const {
        return Pin::decode(storedBytes().value_or("")).value_or(std::vector<Pin>{});
    }
    /// The copies of unreadable pin lists, by key.
    QVariantMap keptCopies() {
        // Filters a copy of the domain, so the store keeps its values. The live list is dropped as
        // well, since its key lacks the ".unreadable" suffix.
        QVariantMap copies = defaults.domain().values();
        copies.removeIf([](const auto& entry) {
            return !entry.key().startsWith(Pin::storageKey + QStringLiteral(".unreadable"));
        });
        return copies;
    }

    // Must stay first: members are initialised in declaration order, and the make calls below need
    // the folder. For the same reason preferences precedes defaults, and defaults and bookmarks
    // precede folders.
    QTemporaryDir root;
    const QString mail = make(QStringLiteral("Apps/Mail.app"));
    const QString notes = make(QStringLiteral("Apps/Notes.app"));
    const QString maps = make(QStringLiteral("Apps/Maps.app"));
    const QString projects = make(QStringLiteral("Projects"));
    const QString photos = make(QStringLiteral("Photos"));
    FakePreferenceService preferences;
    UserDefaults defaults{preferences.domain(programBundleIdentifier)};
    FakeWorkspace workspace;
    FakeProcessInfo process;
    FakeAppearance appearance;
    std::shared_ptr<RecordingBookmarks> bookmarks = std::make_shared<RecordingBookmarks>();
    FolderAccessStore folders{defaults, bookmarks};
    // Left empty, the import reads the com.apple.dock domain of the preference service, as in the
    // first test. A value set here is imported instead.
    std::optional<QVariantMap> dockDomain;
    FakeClock clock;
    // When false the model gets a null store, and folder tiles then keep their plain icon.
    bool withFolderAccess = true;
    std::function<ImageRef(const QString&, const ImageRef&)> folderArtwork;
    // Declared after the fakes it points to, so that it is destroyed before them.
    std::unique_ptr<DockModel> model;
    int changes = 0;
};

// Notes is running but not pinned. It gets a tile at the end of the applications, ahead of the
// folder, and stays out of the stored list, which holds the imported pins alone.
TEST_F(DockModelPins, FirstStartImportsTheLiveSystemDockAndStoresAtOnce) {
    preferences.fakeDomain(QStringLiteral("com.apple.dock"))
        ->setStored(dockWith({QStringLiteral("file://") + mail + QStringLiteral("/")}, {projects}));
    RunningApplication running;
    running.bundleURL = notes;
    running.localizedName = QStringLiteral("Notes");
    workspace.launch(running);

    makeModel();

    EXPECT_EQ(titles(), (QStringList{"Finder", "Mail", "Notes", "Projects", "Trash"}));
    EXPECT_EQ(stored(), (std::vector<Pin>{{mail, Kind::application, std::nullopt},
                                          {projects, Kind::folder, std::nullopt}}));
    EXPECT_TRUE(keptCopies().isEmpty()) << "nothing was stored to keep";
}

// Neither Dock entry can be used: Gone.app does not exist on disk and the other entry is not a
// file URL. An import that yields nothing falls back to Safari, /Applications and the downloads
// folder, in that order.
TEST_F(DockModelPins, ImportFallsBackWhenNothingIsFound) {
    dockDomain =
        dockWith({root.filePath(QStringLiteral("Apps/Gone.app"))}, {QStringLiteral("https://example.com")});
    // This path is never created, so the fallback has to accept the workspace's answer without
    // finding the bundle on disk.
    const QString safari = root.filePath(QStringLiteral("Apps/Safari.app"));
    workspace.setApplicationURL(QStringLiteral("com.apple.Safari"), safari);

    makeModel();

    std::vector<Pin> expected{{safari, Kind::application, std::nullopt},
                              {QStringLiteral("/Applications"), Kind::folder, std::nullopt}};
    // Whether there is a downloads folder depends on the machine, so the expectation uses the
    // lookup itself rather than a fixed path.
    if (const auto downloads = FileSystem::downloadsDirectory()) {
        expected.push_back({*downloads, Kind::folder, std::nullopt});
    }
    EXPECT_EQ(stored(), expected);
}

struct LoadCase {
    const char* name;
    QByteArray stored; // @ROOT@ stands for the test's folder
    QStringList expectedTitles;
    // True when the bytes cannot be used: the pins then come from the Dock domain and the old
    // bytes must survive as a copy.
    bool reimported;
};

// Adds WithParamInterface rather than TestWithParam, because the fixture already derives from
// testing::Test and a second such base would make it ambiguous.
class PinLoading : public DockModelPins, public testing::WithParamInterface<LoadCase> {};

TEST_P(PinLoading, StoredListIsLoadedOrReplacedByAnImport) {
    const LoadCase& row = GetParam();
    // Maps appears in none of the stored lists below, so its title on show proves that an import
    // took place.
    dockDomain = dockWith({maps}, {});
    // The parameter is constant and is built before the temporary folder exists, so the real path
    // is put into a copy here.
    const QByteArray bytes = QByteArray(row.stored).replace("@ROOT@", root.path().toUtf8());
    defaults.setValue(Pin::storageKey, bytes);

    makeModel();

    EXPECT_EQ(titles(), row.expectedTitles);
    if (row.reimported) {
        EXPECT_EQ(stored(), (std::vector<Pin>{{maps, Kind::application, std::nullopt}}));
        // The time in the key can be written down in advance because the model runs on the fake
        // clock.
        EXPECT_EQ(keptCopies(), (QVariantMap{{Pin::storageKey + ".unreadable-20260101T120000Z", bytes}}));
    } else {
        EXPECT_EQ(storedBytes(), bytes) << "a loaded list is not written back";
        EXPECT_TRUE(keptCopies().isEmpty());
    }
}

// The first case stores a folder before an application, yet the application is shown first, since
// tiles are grouped by kind. An empty list is a valid choice and starts no import. In the
// duplicates case four entries shrink to one: Finder and the Trash have fixed tiles, and
// "./Photos" names the same folder as the entry before it, so the first one wins and the title
// "Again" is lost. One unknown kind rejects the whole list, even though its Photos entry is good.
INSTANTIATE_TEST_SUITE_P(
    DockModel, PinLoading,
    testing::Values(
        LoadCase{
            "stored_list_is_loaded_with_its_titles",
            R"([{"path":"@ROOT@/Projects","kind":"folder"},{"path":"@ROOT@/Apps/Mail.app","kind":"application","title":"Post"}])",
            {"Finder", "Post", "Projects", "Trash"},
            false},
        LoadCase{"stored_empty_list_stays_empty", "[]", {"Finder", "Trash"}, false},
        LoadCase{"finder_trash_and_duplicates_are_dropped_in_memory_only",
                 R"([{"path":"/System/Library/CoreServices/Finder.app","kind":"application"},
                     {"path":"@ROOT@/.Trash","kind":"trash"},
                     {"path":"@ROOT@/Photos","kind":"folder"},
                     {"path":"@ROOT@/./Photos","kind":"folder","title":"Again"}])",
                 {"Finder", "Photos", "Trash"},
                 false},
        LoadCase{"unknown_kind_replaces_the_list_by_an_import",
                 R"([{"path":"@ROOT@/Photos","kind":"folder"},{"path":"@ROOT@/x","kind":"volume"}])",
                 {"Finder", "Maps", "Trash"},
                 true},
        LoadCase{"bytes_that_are_no_list_are_replaced_by_an_import", "{", {"Finder", "Maps", "Trash"}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Both starts happen at the same fake time, so three copies compete for one key. The earlier copy
// keeps it, the first start moves on to "-2" and the second to "-3". The first unreadable value is
// a string rather than data, and it is kept with that type.
TEST_F(DockModelPins, UnreadableListsOfEveryStartAreKeptWithoutOverwritingAnEarlierCopy) {
    dockDomain = dockWith({maps}, {});
    const QString earlier = Pin::storageKey + ".unreadable-20260101T120000Z";
    defaults.setValue(earlier, QByteArray("kept before"));
    defaults.setValue(Pin::storageKey, QStringLiteral("text where data belongs"));
    makeModel();
    defaults.setValue(Pin::storageKey, QByteArray("[{\"kind\":\"volume\"}]"));
    makeModel();

    EXPECT_EQ(keptCopies(), (QVariantMap{{earlier, QByteArray("kept before")},
                                         {earlier + "-2", QStringLiteral("text where data belongs")},
                                         {earlier + "-3", QByteArray("[{\"kind\":\"volume\"}]")}}));
    EXPECT_EQ(stored(), (std::vector<Pin>{{maps, Kind::application, std::nullopt}}));
}

// Checks the raw bytes after each attempt, so even a rewrite of the empty list in another form
// would be noticed.
TEST_F(DockModelPins, PinningRefusesFinderTheTrashTheProgramAndOtherURLs) {
    store({});
    process.setMainBundlePath(root.filePath(QStringLiteral("Apps/Pilvo.app")));
    // The bundle has to exist for the link to resolve to it. PilvoLink.app is refused because its
    // target is the program, although its own path differs.
    make(QStringLiteral("Apps/Pilvo.app"));
    QFile::link(root.filePath(QStringLiteral("Apps/Pilvo.app")),
                root.filePath(QStringLiteral("PilvoLink.app")));
    makeModel();
    const auto before = storedBytes();

    for (const QUrl& url :
         {QUrl(QStringLiteral("https://example.com/")),
          QUrl::fromLocalFile(QStringLiteral("/System/Library/CoreServices/Finder.app")),
          QUrl::fromLocalFile(QDir(FileSystem::homeDirectory()).filePath(QStringLiteral(".Trash"))),
          QUrl::fromLocalFile(root.filePath(QStringLiteral("Apps/Pilvo.app"))),
          QUrl::fromLocalFile(root.filePath(QStringLiteral("PilvoLink.app")))}) {
        model->pin(url);
        EXPECT_EQ(storedBytes(), before) << url.toString().toStdString();
    }
    EXPECT_EQ(changes, 0);
}

// Without a bundle the program's folder is an ordinary folder, and its pin survives a restart.
TEST_F(DockModelPins, ProgramFolderWithoutABundleStaysPinnedAcrossARestart) {
    store({});
    const QString programFolder = make(QStringLiteral("pilvo-build"));
    process.setMainBundlePath(programFolder);
    makeModel();

    model->pin(QUrl::fromLocalFile(programFolder));
    // The second model loads the pin from the store, so the filter applied on loading is tested
    // along with the one in pin.
    makeModel();

    EXPECT_EQ(titles(), (QStringList{"Finder", "pilvo-build", "Trash"}));
}

// Photos lands after Projects, and Notes after Mail but before the folders: without an index a new
// pin goes to the end of its own group. Photos is pinned with a trailing slash, while its access
// is found again by the path without one.
TEST_F(DockModelPins, PinEndsItsGroupIsStoredAndRemembersFolderAccess) {
    store({{mail, Kind::application, std::nullopt}, {projects, Kind::folder, std::nullopt}});
    makeModel();

    model->pin(QUrl::fromLocalFile(photos + QStringLiteral("/")));
    model->pin(QUrl::fromLocalFile(notes));

    EXPECT_EQ(titles(), (QStringList{"Finder", "Mail", "Notes", "Projects", "Photos", "Trash"}));
    EXPECT_EQ(stored().size(), 4u);
    EXPECT_EQ(changes, 2);
    EXPECT_NE(folders.lease(photos), nullptr);
}

TEST_F(DockModelPins, FolderTilesShowTheirArtworkOnlyWithFolderAccess) {
    store({{projects, Kind::folder, std::nullopt}, {photos, Kind::folder, std::nullopt}});
    const ImageRef artwork = filled(Qt::red);
    QStringList asked;
    // Returning the fallback stands for a folder without artwork of its own; its tile must then
    // show the workspace's plain icon. Both models in this test copy this function and so write to
    // the same list.
    folderArtwork = [&](const QString& folder, const ImageRef& fallback) {
        asked.append(folder);
        return folder == projects ? artwork : fallback;
    };
    makeModel();
    EXPECT_EQ(item(QStringLiteral("Projects")).icon, artwork);
    EXPECT_EQ(item(QStringLiteral("Photos")).icon, workspace.iconForFile(photos, DockModel::plainIconPixels));
    EXPECT_TRUE(asked.contains(photos));

    withFolderAccess = false;
    // Forgets what the first model asked, so that the final check speaks for the model without
    // folder access alone.
    asked.clear();
    makeModel();
    EXPECT_EQ(item(QStringLiteral("Projects")).icon,
              workspace.iconForFile(projects, DockModel::plainIconPixels));
    EXPECT_TRUE(asked.isEmpty());
}

// Remembered access is an extra: when the bookmark cannot be created, the pin must still be added.
TEST_F(DockModelPins, FolderIsPinnedWhenItsAccessCannotBeRemembered) {
    store({});
    bookmarks->failCreate = true;
    makeModel();

    model->pin(QUrl::fromLocalFile(photos));

    EXPECT_EQ(titles(), (QStringList{"Finder", "Photos", "Trash"}));
}

// The stored pin holds the path of the link, not of its target. Items are matched by what they
// resolve to, so pinning the target finds the existing pin and, without an index, changes nothing.
TEST_F(DockModelPins, PinnedItemMovesOnlyWithAnIndexAndKeepsItsStoredPinAndTitle) {
    const QString link = root.filePath(QStringLiteral("ProjectsLink"));
    ASSERT_TRUE(QFile::link(projects, link));
    store({{mail, Kind::application, QStringLiteral("Post")},
           {notes, Kind::application, std::nullopt},
           {link, Kind::folder, std::nullopt}});
    makeModel();
    const auto before = storedBytes();

    model->pin(QUrl::fromLocalFile(projects)); // the same item as the link
    model->pin(QUrl::fromLocalFile(mail));
    EXPECT_EQ(storedBytes(), before);

    // The index counts tiles on show before the move, with Finder at 0, and names the gap in front
    // of that tile. Here 3 is the gap before ProjectsLink, so Post goes from 1 to the place behind
    // Notes.
    model->pin(QUrl::fromLocalFile(mail), 3);
    EXPECT_EQ(titles(), (QStringList{"Finder", "Notes", "Post", "ProjectsLink", "Trash"}));
    EXPECT_EQ(stored()[1], (Pin{mail, Kind::application, QStringLiteral("Post")}));
}

// Chat is running but not pinned, so at first it follows the pinned applications.
TEST_F(DockModelPins, MovingPlacesWithinTheGroupAndPinsARunningApplication) {
    store({{mail, Kind::application, std::nullopt},
           {notes, Kind::application, std::nullopt},
           {maps, Kind::application, std::nullopt},
           {projects, Kind::folder, std::nullopt}});
    RunningApplication running;
    running.bundleURL = make(QStringLiteral("Apps/Chat.app"));
    running.localizedName = QStringLiteral("Chat");
    workspace.launch(running);
    makeModel();
    ASSERT_EQ(titles(), (QStringList{"Finder", "Mail", "Notes", "Maps", "Chat", "Projects", "Trash"}));

    // Gap 3 lies before Maps. Once Mail has left position 1 the others close up, and Mail ends at
    // position 2.
    model->move(item(QStringLiteral("Mail")), 3);
    EXPECT_EQ(titles(), (QStringList{"Finder", "Notes", "Mail", "Maps", "Chat", "Projects", "Trash"}));

    // Moving an unpinned application also pins it: Chat takes the first place after Finder and
    // becomes the first stored pin.
    model->move(item(QStringLiteral("Chat")), 1);
    EXPECT_EQ(titles(), (QStringList{"Finder", "Chat", "Notes", "Mail", "Maps", "Projects", "Trash"}));
    EXPECT_EQ(stored().front(), (Pin{*running.bundleURL, Kind::application, std::nullopt}));

    // Projects cannot leave the folder group, where it is alone, so index 0 changes nothing.
    // Finder and the Trash keep their fixed ends.
    model->move(item(QStringLiteral("Projects")), 0);
    model->move(item(QStringLiteral("Finder")), 5);
    model->move(item(QStringLiteral("Trash")), 0);
    EXPECT_EQ(titles(), (QStringList{"Finder", "Chat", "Notes", "Mail", "Maps", "Projects", "Trash"}));
}

// Notes has no pin to remove, so its tile stays while it runs. Mail is pinned but not running, so
// its tile goes with its pin.
TEST_F(DockModelPins, RemovingUnpinsOnlyPinnedItems) {
    store({{mail, Kind::application, std::nullopt}, {projects, Kind::folder, std::nullopt}});
    RunningApplication running;
    running.bundleURL = notes;
    running.localizedName = QStringLiteral("Notes");
    const pid_t notesProcess = workspace.launch(running);
    makeModel();

    for (const char* title : {"Finder", "Trash", "Notes"}) {
        model->remove(item(QString::fromLatin1(title)));
    }
    EXPECT_EQ(titles(), (QStringList{"Finder", "Mail", "Notes", "Projects", "Trash"}));

    model->remove(item(QStringLiteral("Projects")));
    model->remove(item(QStringLiteral("Mail")));
    EXPECT_EQ(titles(), (QStringList{"Finder", "Notes", "Trash"}));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(item(QStringLiteral("Notes")).runningApplication->processIdentifier, notesProcess);
}

// The stored list wins at the start even though a Dock domain is present; the import waits for the
// explicit call.
TEST_F(DockModelPins, RestoringSystemPinsReplacesTheList) {
    store({{projects, Kind::folder, std::nullopt}});
    dockDomain = dockWith({mail}, {photos});
    makeModel();

    model->restoreSystemPins();

    EXPECT_EQ(titles(), (QStringList{"Finder", "Mail", "Photos", "Trash"}));
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(DockModelPins, IconKeepsItsIdentityWhileItsPixelsStayTheSame) {
    dockDomain = dockWith({mail}, {});
    workspace.setIcon(mail, filled(Qt::red));
    makeModel();
    const ImageRef first = item(QStringLiteral("Mail")).icon;

    // Re-importing empties the icon cache; the workspace hands out a new object of equal pixels.
    workspace.setIcon(mail, filled(Qt::red));
    model->restoreSystemPins();
    EXPECT_EQ(item(QStringLiteral("Mail")).icon, first);
    EXPECT_EQ(changes, 0);

    // A new colour under the same path must give a new image and one change, which shows that the
    // kept identity above rests on comparing pixels.
    workspace.setIcon(mail, filled(Qt::blue));
    model->restoreSystemPins();
    EXPECT_NE(item(QStringLiteral("Mail")).icon, first);
    EXPECT_EQ(changes, 1);
}

// Beyond about one screenful the workspace reads the icons off the main thread, in display order;
// the tiles fill in with one change once the batches are read.
TEST_F(DockModelPins, ALongPinListReadsTheFirstIconsAtOnceAndTheOthersInTheBackground) {
    // Large enough to exceed the number of icons read at once, which leaves a rest for the
    // background.
    constexpr int count = 150;
    std::vector<Pin> pins;
    QStringList paths;
    for (int index = 0; index < count; ++index) {
        const QString path = root.filePath(QStringLiteral("Note %1.txt").arg(index));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Hues 0 to 149 give each file its own colour, so an icon assigned to the wrong tile would
        // be noticed.
        workspace.setIcon(path, filled(QColor::fromHsv(index, 200, 200)));
        pins.push_back({path, DockItem::Kind::file, std::nullopt});
        paths.append(path);
    }
    store(pins);
    makeModel();

    // Finder takes the first of the icons read at once.
    constexpr int readAtOnce = DockModel::immediateIconReads - 1;
    // Cuts off Finder and the Trash and returns a copy of the current items, so each call sees the
    // latest icons.
    const auto documents = [this] {
        return std::vector<DockItem>(model->items().begin() + 1, model->items().end() - 1);
    };
    ASSERT_EQ(documents().size(), std::size_t{count});
    for (int index = 0; index < count; ++index) {
        EXPECT_EQ(documents()[index].icon != nullptr, index < readAtOnce) << index;
    }
    // Joined together, the batches must equal the remaining paths in order, so a skipped, repeated
    // or reordered file fails the comparison.
    QStringList asked;
    for (const QStringList& batch : workspace.iconPreparations()) {
        EXPECT_LE(batch.size(), DockModel::iconReadBatch);
        asked += batch;
    }
    EXPECT_EQ(asked, paths.mid(readAtOnce));

    ASSERT_TRUE(waitUntil([this] { return changes > 0; }));
    EXPECT_EQ(changes, 1);
    for (int index = 0; index < count; ++index) {
        EXPECT_EQ(documents()[index].icon, workspace.iconForFile(paths[index], DockModel::plainIconPixels))
            << index;
    }
    const std::size_t requests = workspace.iconPreparations().size();
    model->refresh();
    EXPECT_EQ(workspace.iconPreparations().size(), requests) << "icons read once are kept";
}

// The bundle's Info.plist gives the identifier, the preference domain of that name gives the
// choice, and the choice leads to a picture in Resources. The green pixel exists in that picture
// alone.
TEST_F(DockModelPins, ApplicationShowsTheIconItChoseForItself) {
    const QString codex = make(QStringLiteral("Apps/Codex.app/Contents/Resources"));
    const QString bundle = root.filePath(QStringLiteral("Apps/Codex.app"));
    QFile info(bundle + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(
        PropertyList::encodeXML(QVariantMap{{QStringLiteral("CFBundleIdentifier"), "com.openai.codex"}}));
    // The file object lives until the end of the test, so it is closed here to get the bytes to
    // disk before the model reads them.
    info.close();
    ASSERT_TRUE(filled(QColor(0, 200, 0))->save(codex + QStringLiteral("/icon-codex-light.png")));
    preferences.fakeDomain(QStringLiteral("com.openai.codex"))
        ->setStored({{QStringLiteral("DockIconPreference"), QStringLiteral("codex-system")}});
    dockDomain = dockWith({bundle}, {});

    makeModel();

    EXPECT_EQ(item(QStringLiteral("Codex")).icon->pixelColor(0, 0), QColor(0, 200, 0));
}

// Duplicates are dropped on loading, but here the clash arises while the model runs: two pins that
// were distinct at the start come to resolve to one folder.
TEST_F(DockModelPins, TwoPinsThatComeToNameOneTargetGiveOneItem) {
    store({{projects, Kind::folder, std::nullopt}, {photos, Kind::folder, std::nullopt}});
    makeModel();
    ASSERT_EQ(titles(), (QStringList{"Finder", "Projects", "Photos", "Trash"}));

    // The second folder is replaced by a link to the first; a mount empties the id cache.
    ASSERT_TRUE(QDir(photos).removeRecursively());
    ASSERT_TRUE(QFile::link(projects, photos));
    workspace.post(Workspace::didMount);

    EXPECT_EQ(titles(), (QStringList{"Finder", "Projects", "Trash"}))
        << "ids stay unique; the first pin wins";
}

} // namespace
} // namespace pilvo
