/*
 * Checks how StackPreferences seeds, stores, reloads and announces the view settings of a folder.
 * A typical test creates a real folder, describes the system Dock as nested variant maps, hands
 * that to a new store and compares what the lookup returns. The defaults belong to the fixture and
 * not to a store, so a second store built in the same test starts from whatever the first one
 * wrote, much as after a relaunch. Reading the JSON back from the defaults separates what was
 * saved from what a store merely holds in memory.
 */
#include "stacks/stack_preferences.h"
#include "support/fake_preference_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pilvo {
namespace {

// The expected result for an ordinary folder when no Dock value can be used, so many of the
// rejection cases below compare against it.
constexpr StackSettings automaticByName{StackViewMode::automatic, StackSortOrder::name,
                                        StackDisplayMode::folder};
constexpr StackSettings downloadsDefaults{StackViewMode::automatic, StackSortOrder::dateAdded,
                                          StackDisplayMode::stack};

// The URL is inserted after the copy of the values, so it would replace a "file-data" entry passed
// in by the caller. The text goes in unparsed, which lets a test supply a file URL, a plain path
// or nonsense.
QVariantMap tile(const QString& urlText, const QVariantMap& values = {}) {
    QVariantMap data = values;
    data.insert(QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), urlText}});
    return {{QStringLiteral("tile-data"), data}};
}

QVariantMap dockDomain(const QVariantList& tiles) {
    return {{QStringLiteral("persistent-others"), tiles}};
}

// An invalid QVariant, written {} at the call, leaves its key out of the map altogether. A zero is
// a valid variant and is inserted, so numbers({}, {}, 0) yields a map holding only "displayas".
QVariantMap numbers(const QVariant& showAs, const QVariant& arrangement, const QVariant& displayAs) {
    QVariantMap values;
    for (const auto& [key, value] :
         {std::pair{QStringLiteral("showas"), showAs}, std::pair{QStringLiteral("arrangement"), arrangement},
          std::pair{QStringLiteral("displayas"), displayAs}}) {
        if (value.isValid()) {
            values.insert(key, value);
        }
    }
    return values;
}

class StackPreferencesTest : public testing::Test {
protected:
    // Creates the folder on disk and returns its path. It uses EXPECT_TRUE because the fatal
    // ASSERT macros of GoogleTest work only in functions that return void.
    QString folder(const QString& relative) {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Each call builds a fresh store over the same defaults and notification center. With no
    // argument the system Dock is present but empty, which is not the same argument as a missing
    // optional.
    std::unique_ptr<StackPreferences> store(const std::optional<QVariantMap>& systemDock = QVariantMap()) {
        return std::make_unique<StackPreferences>(defaults, systemDock, nullptr, center);
    }

    // Missing bytes and bytes that don't parse as a JSON object both come back as an empty object,
    // so a test that needs to tell them apart has to read the defaults directly.
    QJsonObject storedTable() const {
        const std::optional<QByteArray> bytes = defaults.dataValue(StackPreferences::storageKey);
        return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
    }

    QTemporaryDir root;
    // Has to stay above the defaults, which are initialised from it: members are constructed in
    // the order of their declaration. Tests also use it directly to count writes and list keys.
    std::shared_ptr<FakePreferenceDomain> domain =
        std::make_shared<FakePreferenceDomain>("com.quorvalen.Pilvo");
    UserDefaults defaults{domain};
    NotificationCenter center;
};

TEST_F(StackPreferencesTest, FirstLookupSeedsDefaultsAndStoresThemAtOnce) {
    const QString downloads = folder(QStringLiteral("Downloads"));
    const QString documents = folder(QStringLiteral("Documents"));
    auto preferences = store();
    int changes = 0;
    // The callback and the notification raise the same counter, so the final check for zero covers
    // both: seeding on a lookup is not announced as a change.
    preferences->onChange = [&](const QString&) { ++changes; };
    auto observation =
        center.observe(StackPreferences::changedNotification, [&](const Notification&) { ++changes; });

    EXPECT_EQ(preferences->settings(downloads), downloadsDefaults);
    EXPECT_EQ(preferences->settings(documents), automaticByName);

    const QJsonObject table = storedTable();
    EXPECT_EQ(table.value(downloads).toObject(),
              (QJsonObject{{"viewMode", "automatic"}, {"sortOrder", "dateAdded"}, {"displayMode", "stack"}}));
    EXPECT_EQ(table.value(documents).toObject().value("displayMode"), "folder");
    EXPECT_EQ(changes, 0);
}

TEST_F(StackPreferencesTest, DownloadsIsRecognisedInAnyCaseButOnlyAsTheWholeLastComponent) {
    auto preferences = store();
    EXPECT_EQ(preferences->settings(folder(QStringLiteral("a/dOWNloads"))), downloadsDefaults);
    // The trailing slash must not hide the last component: ".../DOWNLOADS/" still counts as
    // Downloads.
    EXPECT_EQ(preferences->settings(folder(QStringLiteral("b/DOWNLOADS")) + QLatin1Char('/')),
              downloadsDefaults);
    EXPECT_EQ(preferences->settings(folder(QStringLiteral("My Downloads"))), automaticByName);
}

struct SeedingCase {
    const char* name;
    const char* folderName;
    QVariantMap values;
    StackSettings expected;
};

TEST_F(StackPreferencesTest, SystemDockTileValuesSeedTheSettings) {
    // Each row gives the raw tile values and the settings they must seed. In the first row showas
    // 2, arrangement 3 and displayas 1 become grid, dateModified and folder. Every value is judged
    // by itself: in the row with showas 1, no arrangement and displayas 1 for Downloads, only the
    // sort order falls back to that folder's default.
    const std::vector<SeedingCase> cases{
        {"numbers map to their cases",
         "Work",
         numbers(2, 3, 1),
         {StackViewMode::grid, StackSortOrder::dateModified, StackDisplayMode::folder}},
        {"texts of the same numbers do the same",
         "Work",
         numbers("2", "3", "1"),
         {StackViewMode::grid, StackSortOrder::dateModified, StackDisplayMode::folder}},
        {"a plus sign is allowed",
         "Work",
         numbers("+2", 5, 0),
         {StackViewMode::grid, StackSortOrder::kind, StackDisplayMode::stack}},
        {"a leading space is no number", "Work", numbers(" 2", {}, {}), automaticByName},
        {"a decimal point is no number", "Work", numbers("2.0", {}, {}), automaticByName},
        {"a whole real counts as its number",
         "Work",
         numbers(3.0, 4.0, 0.0),
         {StackViewMode::list, StackSortOrder::dateCreated, StackDisplayMode::stack}},
        {"NaN is no number", "Work", numbers(std::nan(""), std::nan(""), std::nan("")), automaticByName},
        {"infinity is no number", "Work",
         numbers(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), {}),
         automaticByName},
        {"a real beyond 64 bits is no number", "Work", numbers(1e19, -1e19, 1e300), automaticByName},
        {"an overflowing text is no number", "Work", numbers("99999999999999999999", {}, {}),
         automaticByName},
        {"display as stack applies to any folder",
         "Work",
         numbers({}, {}, 0),
         {StackViewMode::automatic, StackSortOrder::name, StackDisplayMode::stack}},
        {"Downloads falls back to stack for an unknown display", "Downloads", numbers(0, {}, 7),
         downloadsDefaults},
        {"Downloads without an arrangement sorts by date added",
         "Downloads",
         numbers(1, {}, 1),
         {StackViewMode::fan, StackSortOrder::dateAdded, StackDisplayMode::folder}},
        {"other types are no number", "Work", numbers(QVariantList{2}, QVariantMap{}, QByteArray("0")),
         automaticByName},
    };
    for (const SeedingCase& row : cases) {
        // The stores of all rows share one set of defaults, and a stored record takes precedence
        // over a tile. A temporary directory for each row gives "Work" a new path, so that no row
        // reads the record of an earlier one.
        QTemporaryDir home;
        const QString path = home.filePath(QString::fromLatin1(row.folderName));
        ASSERT_TRUE(QDir().mkpath(path));
        auto preferences = store(dockDomain({tile(path, row.values)}));
        EXPECT_EQ(preferences->settings(path), row.expected) << row.name;
    }
}

TEST_F(StackPreferencesTest, TilesMatchByNormalisedPathAndTheFirstMatchWins) {
    const QString work = folder(QStringLiteral("Work"));
    const QString fileURL = QUrl::fromLocalFile(work).toString() + QLatin1Char('/');
    // The first three tiles must be passed over: a web URL whose path equals the folder, a text
    // that is no URL, and tile data that is no map. The first two carry showas 3, so a wrong match
    // would show up as list. Of the two real matches the earlier holds 1, and fan is therefore
    // expected over the grid of the later.
    const QVariantList tiles{
        tile(QStringLiteral("https://example.com") + work, numbers(3, {}, {})),
        tile(QStringLiteral("not a url at all"), numbers(3, {}, {})),
        QVariantMap{{QStringLiteral("tile-data"), QStringLiteral("malformed")}},
        tile(fileURL, numbers(1, {}, {})),
        tile(work, numbers(2, {}, {})),
    };
    EXPECT_EQ(store(dockDomain(tiles))->settings(work).viewMode, StackViewMode::fan);
    // Without this the fan record just stored would answer the next lookup, and the tile would not
    // be consulted. The second half then pairs a plain path in the tile with a trailing slash in
    // the lookup.
    defaults.removeValue(StackPreferences::storageKey);
    EXPECT_EQ(
        StackPreferences(defaults, dockDomain({tiles[4]}), nullptr, center).settings(work + "/").viewMode,
        StackViewMode::grid);
}

TEST_F(StackPreferencesTest, AFolderReachedThroughALinkSharesItsRecord) {
    const QString real = folder(QStringLiteral("Real"));
    const QString link = root.filePath(QStringLiteral("Link"));
    ASSERT_TRUE(QFile::link(real, link));
    // The tile names the link while the lookup below names its target, so they match only if both
    // are resolved to the same folder.
    auto preferences = store(dockDomain({tile(link, numbers(2, {}, {}))}));

    EXPECT_EQ(preferences->settings(real).viewMode, StackViewMode::grid)
        << "seeded from the tile of the link";
    const StackSettings chosen{StackViewMode::list, StackSortOrder::kind, StackDisplayMode::stack};
    preferences->setSettings(chosen, link);
    EXPECT_EQ(preferences->settings(real), chosen);
    // Writing through the link must not add a second record: the one key left is the path of the
    // target.
    EXPECT_EQ(storedTable().keys(), QStringList{real});
}

TEST_F(StackPreferencesTest, SetSettingsWritesCallsAndPostsOnlyOnAChange) {
    const QString work = folder(QStringLiteral("Work"));
    // Another spelling of the same folder. It shows which outputs keep the caller's text and which
    // use the normalised path.
    const QString given = work + QStringLiteral("/../Work");
    auto preferences = store();
    const StackSettings seeded = preferences->settings(work);
    std::vector<QString> events;
    preferences->onChange = [&](const QString& path) { events.push_back("callback " + path); };
    auto observation = center.observe(StackPreferences::changedNotification, [&](const Notification& note) {
        events.push_back("notification " + note.userInfo.value(StackPreferences::folderKey).toString());
    });
    // Taken after the first lookup, because seeding writes to the defaults as well and would
    // otherwise be counted against setSettings.
    const int writes = domain->writeCount();

    // Equal settings end without a write, a callback or a notification, even though the path is
    // spelled differently from the one that was seeded.
    preferences->setSettings(seeded, given);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(domain->writeCount(), writes);

    const StackSettings grid{StackViewMode::grid, StackSortOrder::name, StackDisplayMode::folder};
    preferences->setSettings(grid, given);
    // The callback comes before the notification, and both carry the path exactly as given. The
    // record is nevertheless stored under the normalised path, as the next check shows.
    EXPECT_EQ(events, (std::vector<QString>{"callback " + given, "notification " + given}));
    EXPECT_EQ(storedTable().value(work).toObject().value("viewMode"), "grid");
}

TEST_F(StackPreferencesTest, AStoredTableWithOneBadRecordLoadsEmptyUntilTheNextWrite) {
    const QString work = folder(QStringLiteral("Work"));
    const QString other = folder(QStringLiteral("Other"));
    const QJsonObject good{{"viewMode", "list"}, {"sortOrder", "kind"}, {"displayMode", "stack"}};
    // Puts a valid record for Work beside the bad one, so that the test can tell a table dropped
    // as a whole from one that lost only its bad record.
    const auto withGood = [&](const QJsonObject& bad) {
        return QJsonDocument(QJsonObject{{work, good}, {"/elsewhere", bad}}).toJson();
    };
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"a record lacks its display mode", withGood({{"viewMode", "grid"}, {"sortOrder", "name"}})},
        {"a sort order is no case",
         withGood({{"viewMode", "grid"}, {"sortOrder", "size"}, {"displayMode", "stack"}})},
        {"the JSON is no object", QByteArray(R"(["not", "an", "object"])")},
        {"the bytes are no JSON", QByteArray("not json")},
    };
    for (const auto& [name, stored] : cases) {
        defaults.setValue(StackPreferences::storageKey, stored);
        // The copies made for earlier rows stay in the shared domain. Taking the keys before the
        // store is built and removing them afterwards leaves only what this load added.
        const QStringList keysBefore = domain->values().keys();
        auto preferences = store();
        EXPECT_EQ(defaults.dataValue(StackPreferences::storageKey), stored) << "untouched at load: " << name;
        QStringList copies = domain->values().keys();
        for (const QString& key : keysBefore) {
            copies.removeOne(key);
        }
        ASSERT_EQ(copies.size(), 1) << name;
        EXPECT_TRUE(copies[0].startsWith(StackPreferences::storageKey + ".unreadable-"))
            << copies[0].toStdString();
        EXPECT_EQ(defaults.dataValue(copies[0]), stored)
            << "a copy of its own outlives the next write: " << name;
        // In the first two rows the table held list, kind and stack for this folder. Getting the
        // plain defaults proves that the good record was discarded along with the bad one.
        EXPECT_EQ(preferences->settings(work), automaticByName) << name;
        // Called for its side effect: the lookup seeds a record for Other. The table then holds
        // Work and Other, and "/elsewhere" is gone.
        preferences->settings(other);
        EXPECT_EQ(storedTable().keys().size(), 2) << "only the records known since the launch: " << name;
    }
}

TEST_F(StackPreferencesTest, AStoredRecordOutlivesChangesOfTheSystemDock) {
    const QString work = folder(QStringLiteral("Work"));
    // This store is a temporary and is gone by the next statement, so the second one can know of
    // grid only through the defaults. Its own tile says 3, which would have seeded list.
    EXPECT_EQ(store(dockDomain({tile(work, numbers(2, {}, {}))}))->settings(work).viewMode,
              StackViewMode::grid);
    EXPECT_EQ(store(dockDomain({tile(work, numbers(3, {}, {}))}))->settings(work).viewMode,
              StackViewMode::grid);
}

} // namespace
} // namespace pilvo
