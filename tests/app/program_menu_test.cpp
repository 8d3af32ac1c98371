/*
 * Builds the two menus from a set of callbacks and compares their rows, shortcuts and effects with
 * what the user should get. The fixture's callbacks append to one shared list, so a test triggers
 * rows by title and then compares the list, which shows both what ran and in which order. The
 * update items bypass that list: they go to a real updater, whose answers land in the fake alerts.
 */
#include "app/program_menu.h"
#include "app/software_updater.h"
#include "support/fake_alerts.h"
#include "support/qt_printing.h"

#include <QKeySequence>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace pilvo {
namespace {

/// One row of a menu as the user sees it.
struct Row {
    QString title; // "-" for a separator
    QString shortcut;
    // The default lets the expected tables give only title and shortcut; a disabled row has to
    // spell out false, as the heading row does.
    bool enabled = true;

    friend bool operator==(const Row&, const Row&) = default;
    // GoogleTest finds this through the argument type and uses it to print readable rows when a
    // comparison fails.
    friend void PrintTo(const Row& row, std::ostream* out) {
        *out << row.title.toStdString() << " [" << row.shortcut.toStdString() << "]"
             << (row.enabled ? "" : " disabled");
    }
};

std::vector<Row> rows(const QMenu& menu) {
    std::vector<Row> result;
    for (const QAction* action : menu.actions()) {
        // Portable text keeps the expected shortcuts the same on every platform; native text would
        // show symbols instead of "Ctrl+," on macOS.
        result.push_back({action->isSeparator() ? QStringLiteral("-") : action->text(),
                          action->shortcut().toString(QKeySequence::PortableText), action->isEnabled()});
    }
    return result;
}

// Matches the whole text exactly, including the ellipsis and any doubled ampersand. A miss records
// a failure but does not stop the test, so callers must cope with the null result.
QAction* item(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

/// Menus whose actions record what they were asked to do.
class ProgramMenuTest : public testing::Test {
protected:
    ProgramMenu::Actions actions() {
        // The name is captured by value because the inner lambda runs long after this call has
        // returned. It also holds the fixture's pointer, so the menus must not outlive the
        // fixture.
        const auto record = [this](QString name) { return [this, name] { calls.push_back(name); }; };
        return {.showSettings = record(QStringLiteral("settings")),
                .showSupportPage = record(QStringLiteral("support")),
                .focusDock = record(QStringLiteral("focus")),
                .addItems = record(QStringLiteral("add")),
                .importSystemDock = record(QStringLiteral("import")),
                .open = [this](const QUrl& url) { calls.push_back(url.toLocalFile()); },
                .quit = record(QStringLiteral("quit")),
                .updater = &updater};
    }

    // A disabled action ignores trigger(), so choosing a disabled row leaves the list unchanged.
    void choose(const QMenu& menu, const QString& title) {
        if (QAction* action = item(menu, title)) {
            action->trigger();
        }
    }

    FakeAlerts alerts;
    // Takes the address of the alerts, which are therefore declared first: they exist before the
    // updater and are destroyed after it.
    SoftwareUpdater updater{&alerts};
    std::vector<QString> calls;
};

TEST_F(ProgramMenuTest, TheProgramsMenuListsItsRowsInOrder) {
    const std::unique_ptr<QMenu> menu = ProgramMenu::make(actions());

    EXPECT_EQ(menu->title(), QStringLiteral("Pilvo"));
    // The doubled ampersand in the last title is Qt's way to show one; a single ampersand would
    // mark the next character as a mnemonic.
    EXPECT_EQ(rows(*menu),
              (std::vector<Row>{{QStringLiteral("Pilvo"), QString(), false},
                                {QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")},
                                {QStringLiteral("Check for Updates…"), QString()},
                                {QStringLiteral("Tip the Developer…"), QString()},
                                {QStringLiteral("Focus Pilvo"), QStringLiteral("Ctrl+Alt+D")},
                                {QStringLiteral("Add Applications or Folders…"), QString()},
                                {QStringLiteral("Import Current System Dock"), QString()},
                                {QStringLiteral("-"), QString()},
                                {QStringLiteral("Show Applications"), QString()},
                                {QStringLiteral("Mission Control"), QString()},
                                {QStringLiteral("-"), QString()},
                                {QStringLiteral("Restore System Dock && Quit"), QStringLiteral("Ctrl+Q")}}));
}

TEST_F(ProgramMenuTest, TheApplicationMenuListsItsRowsInOrder) {
    const std::unique_ptr<QMenu> menu = ProgramMenu::makeApplicationMenu(actions());

    EXPECT_EQ(menu->title(), QStringLiteral("Pilvo"));
    EXPECT_EQ(rows(*menu), (std::vector<Row>{{QStringLiteral("Pilvo Settings…"), QStringLiteral("Ctrl+,")},
                                             {QStringLiteral("Check for Updates…"), QString()},
                                             {QStringLiteral("Tip the Developer…"), QString()},
                                             {QStringLiteral("-"), QString()},
                                             {QStringLiteral("Quit Pilvo"), QStringLiteral("Ctrl+Q")}}));
}

TEST_F(ProgramMenuTest, EachRowDoesItsOwnThing) {
    const std::unique_ptr<QMenu> menu = ProgramMenu::make(actions());
    // The update row is left out because it goes to the updater and adds nothing to the list.
    for (const QString& title :
         {QStringLiteral("Settings…"), QStringLiteral("Tip the Developer…"), QStringLiteral("Focus Pilvo"),
          QStringLiteral("Add Applications or Folders…"), QStringLiteral("Import Current System Dock"),
          QStringLiteral("Show Applications"), QStringLiteral("Mission Control"),
          QStringLiteral("Restore System Dock && Quit")}) {
        choose(*menu, title);
    }
    // The two rows for system places share the open callback, so they are told apart by the local
    // path they pass instead of by a recorded word.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("settings"), QStringLiteral("support"),
                                           QStringLiteral("focus"), QStringLiteral("add"),
                                           QStringLiteral("import"), QStringLiteral("/Applications"),
                                           QStringLiteral("/System/Applications/Mission Control.app"),
                                           QStringLiteral("quit")}));

    const std::unique_ptr<QMenu> application = ProgramMenu::makeApplicationMenu(actions());
    // Drops the eight entries from the first menu so that the next comparison sees only the
    // application menu's.
    calls.clear();
    choose(*application, QStringLiteral("Pilvo Settings…"));
    choose(*application, QStringLiteral("Quit Pilvo"));
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("settings"), QStringLiteral("quit")}))
        << "both quit items end in the same quit";
}

TEST_F(ProgramMenuTest, BothUpdateItemsAskTheUpdaterOnceItHasStarted) {
    const std::unique_ptr<QMenu> menu = ProgramMenu::make(actions());
    const std::unique_ptr<QMenu> application = ProgramMenu::makeApplicationMenu(actions());

    choose(*menu, QStringLiteral("Check for Updates…"));
    EXPECT_TRUE(alerts.shown().empty()) << "an updater that has not started checks nothing";

    updater.start();
    choose(*menu, QStringLiteral("Check for Updates…"));
    choose(*application, QStringLiteral("Check for Updates…"));
    // Two alerts for three choices: the one made before the start is dropped, not kept for later.
    // The check must be fatal because the next lines read the first element.
    ASSERT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(alerts.shown()[0], SoftwareUpdater::packageManagerAlert());
    EXPECT_TRUE(alerts.shown()[0].informativeText.contains(QStringLiteral("package manager")));
}

// Ctrl+Q belongs to two items; only the application menu's may be a live shortcut.
TEST_F(ProgramMenuTest, OnlyTheApplicationMenusShortcutsAreLive) {
    const std::unique_ptr<QMenu> menu = ProgramMenu::make(actions());
    const std::unique_ptr<QMenu> application = ProgramMenu::makeApplicationMenu(actions());

    for (const QAction* action : menu->actions()) {
        // With this context a shortcut is shown in the row but fires only while the action's own
        // widget has focus. If both Ctrl+Q items were live in one window, Qt would find the key
        // ambiguous and trigger neither.
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut) << action->text().toStdString();
    }
    for (const QAction* action : application->actions()) {
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut) << action->text().toStdString();
    }
}

TEST_F(ProgramMenuTest, EveryCallMakesANewMenuAndEmptyActionsDoNothing) {
    const std::unique_ptr<QMenu> first = ProgramMenu::make(actions());
    const std::unique_ptr<QMenu> second = ProgramMenu::make(actions());
    EXPECT_NE(first.get(), second.get());
    // The actions must differ too: a menu that shared its rows with another could lose them or
    // change them for both.
    EXPECT_NE(first->actions().front(), second->actions().front());

    // No callback is given here, so every row has to bear being triggered with nothing behind it.
    const std::unique_ptr<QMenu> unwired = ProgramMenu::make({});
    for (QAction* action : unwired->actions()) {
        action->trigger();
    }
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace pilvo
