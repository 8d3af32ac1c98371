/*
 * Exercises the autostart entry that makes the desktop start the program at login. Registering
 * writes a .desktop file into the autostart folder, isEnabled() reads that file back, and
 * unregistering deletes it, so the file is the only state and objects made for the same folder
 * agree. The tests work in a temporary home and look at the file directly. One of them hands the
 * entry to the desktop's own launcher to prove that the escaping is understood.
 */
#include "core/error.h"
#include "platform/linux/login_item_linux.h"
#include "support/qt_printing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// Gives each test an empty home, in which the autostart folder does not exist until an entry is
// written.
class AutostartLoginItemTest : public testing::Test {
protected:
    QString folder() const { return home_.filePath(QStringLiteral(".config/autostart")); }

    // Makes a new object on each call. Nothing is lost by that, because what counts is in the
    // entry file.
    AutostartLoginItem item(const QString& executable = QStringLiteral("/opt/Pilvo/pilvo")) const {
        return AutostartLoginItem(folder(), executable);
    }

    // Puts an entry in place without registerItem(), as a desktop or user would. Opening for
    // writing truncates, so repeated calls replace the former contents.
    void writeEntry(const QByteArray& contents) const {
        QDir().mkpath(folder());
        QFile file(item().entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QTemporaryDir home_;
};

TEST_F(AutostartLoginItemTest, RegisteringWritesAnEntryThatCountsAsEnabledAndRemovingDeletesIt) {
    AutostartLoginItem login = item();
    EXPECT_FALSE(login.isEnabled());
    login.registerItem();
    EXPECT_EQ(login.entryPath(), folder() + QStringLiteral("/com.quorvalen.Pilvo.desktop"));
    EXPECT_TRUE(login.isEnabled());
    QFile file(login.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/Pilvo/pilvo\"\n"))) << text.toStdString();
    // Hidden files are listed too, so a temporary file with a leading dot would show up as a
    // second entry.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"com.quorvalen.Pilvo.desktop"})
        << "written through a temporary file that is renamed into place";

    login.unregisterItem();
    EXPECT_FALSE(QFileInfo::exists(login.entryPath()));
    EXPECT_FALSE(login.isEnabled());
    EXPECT_NO_THROW(login.unregisterItem()) << "removing what is not there is no failure";
}

TEST_F(AutostartLoginItemTest, AnEntryTurnedOffByTheDesktopIsNotEnabled) {
    struct Case {
        const char* name;
        const char* contents;
        bool enabled;
    };
    // Only keys in the [Desktop Entry] group count, and either Hidden=true or
    // X-GNOME-Autostart-enabled=false is enough to turn the entry off. With neither key present it
    // is on.
    const Case cases[] = {
        {"a plain entry", "[Desktop Entry]\nType=Application\nExec=pilvo\n", true},
        {"a hidden entry", "[Desktop Entry]\nExec=pilvo\nHidden=true\n", false},
        {"an entry the desktop disabled", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"an entry enabled again", "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"Hidden in another group does not count",
         "[Desktop Entry]\nExec=pilvo\n[Desktop Action x]\nHidden=true\n", true},
    };
    for (const Case& c : cases) {
        writeEntry(c.contents);
        EXPECT_EQ(item().isEnabled(), c.enabled) << c.name;
    }
}

// Registering has to write the whole entry anew: a Hidden=true line kept from the old one would
// leave the item disabled.
TEST_F(AutostartLoginItemTest, RegisteringReplacesAHiddenEntry) {
    writeEntry("[Desktop Entry]\nExec=pilvo\nHidden=true\n");
    AutostartLoginItem login = item();
    login.registerItem();
    EXPECT_TRUE(login.isEnabled());
}

// Two layers of escaping apply. Inside the quotes, a quote, dollar sign, backtick or backslash
// gets a backslash; then every backslash is doubled because the value is a desktop entry string.
// So a"b becomes a\"b and then a\\"b, and a single backslash ends up as four. A line break needs
// only the second layer and becomes \n, and a percent sign is doubled because it would otherwise
// begin a field code such as %u.
TEST_F(AutostartLoginItemTest, ExecQuotesThePathAndEscapesWhatTheSessionWouldInterpret) {
    struct Case {
        const char* name;
        QString path;
        QString exec;
    };
    const Case cases[] = {
        {"a plain path", QStringLiteral("/usr/bin/pilvo"), QStringLiteral(R"("/usr/bin/pilvo")")},
        {"spaces stay inside the quotes", QStringLiteral("/home/me/My Apps/pilvo"),
         QStringLiteral(R"("/home/me/My Apps/pilvo")")},
        {"a quote is escaped", QStringLiteral(R"(/a"b/pilvo)"), QStringLiteral(R"("/a\\"b/pilvo")")},
        {"a dollar sign is escaped", QStringLiteral("/a$HOME/pilvo"), QStringLiteral(R"("/a\\$HOME/pilvo")")},
        {"a backtick is escaped", QStringLiteral("/a`id`/pilvo"), QStringLiteral(R"("/a\\`id\\`/pilvo")")},
        {"a backslash is escaped twice over", QStringLiteral(R"(/a\b/pilvo)"),
         QStringLiteral(R"("/a\\\\b/pilvo")")},
        {"a percent sign is doubled", QStringLiteral("/100%u/pilvo"), QStringLiteral(R"("/100%%u/pilvo")")},
        {"a line break cannot end the line", QStringLiteral("/a\nTerminal=true/pilvo"),
         QStringLiteral(R"("/a\nTerminal=true/pilvo")")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutostartLoginItem::execValue(c.path), c.exec) << c.name;
    }
}

// The desktop's own launcher reads the entry: the file with the awkward name runs, and only it.
// (This launcher looks a program up before it undoes "%%", so a percent sign stays out of the name.)
TEST_F(AutostartLoginItemTest, TheDesktopLauncherRunsExactlyTheExecutableWhateverItsName) {
    const QString marker = home_.filePath(QStringLiteral("ran"));
    // One name with spaces, quotes, a dollar sign, backticks and a backslash, so a shell or a
    // careless parser would split or change it.
    const QString directory = home_.filePath(QStringLiteral(R"(My "Apps" $HOME `id` \x)"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString executable = directory + QStringLiteral("/pilvo run");
    {
        // The scope closes the script before it is launched, since Linux refuses to execute a file
        // that is still open for writing. The script records the path it was started by and the
        // number of its arguments.
        QFile script(executable);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written aside and renamed, so the test never reads it half written.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$0\" \"$#\" > '%1.part' && mv '%1.part' '%1'\n")
                .arg(marker)
                .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    AutostartLoginItem login = item(executable);
    login.registerItem();

    QProcess launcher;
    launcher.start(QStringLiteral("gio"), {QStringLiteral("launch"), login.entryPath()});
    ASSERT_TRUE(launcher.waitForFinished(30000)) << "gio launch (libglib2.0-bin) is needed";
    ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    // The launcher can finish before the program it started has written the marker, so the file is
    // polled for up to 30 seconds.
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(marker) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the executable never ran";
    // The path must match to the letter, and "|0" shows that no part of it was split off as an
    // argument.
    EXPECT_EQ(QString::fromUtf8(ran.readAll()), executable + QStringLiteral("|0"));
}

TEST_F(AutostartLoginItemTest, AFolderThatCannotBeMadeIsReportedNotIgnored) {
    // A plain file stands where the .config folder belongs, so the autostart folder below it
    // cannot be created, whatever rights the user has.
    QFile blocker(home_.filePath(QStringLiteral(".config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartLoginItem login = item();
    EXPECT_THROW(login.registerItem(), Error);
    EXPECT_FALSE(login.isEnabled());
}

} // namespace
} // namespace pilvo
