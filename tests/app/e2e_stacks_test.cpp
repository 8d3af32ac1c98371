#include "dock_session_fixture.h"
#include "model/folder_access_store.h"
#include "platform/linux/bookmarks_linux.h"
#include "platform/property_list.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

// The folder's documents are pictures of a colour nothing else on the screen has, so that its
// stack tile can be found.
const QColor documentColour(200, 0, 200);
constexpr int colourTolerance = 30;
constexpr int drawnPixels = 150;
// How long a click may take to map the stack's window before it counts as missed.
constexpr std::chrono::seconds missedClickDeadline(5);

void xdotool(const QStringList& arguments) {
    output(QStringLiteral("xdotool"), arguments);
}

/// A pinned folder shown as a stack, its access granted before, and a desktop opener in the home
/// that records the files it is asked to open.
class StackSession : public DockSessionTest {
protected:
    void SetUp() override {
        DockSessionTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        screen_ = monitors().at(0);
        park();
        folder_ = home_.filePath(QStringLiteral("Work"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        const QVariantMap tile{{QStringLiteral("tile-data"),
                                QVariantMap{{QStringLiteral("file-data"),
                                             QVariantMap{{QStringLiteral("_CFURLString"), folder_}}},
                                            {QStringLiteral("displayas"), qlonglong(0)}}}};
        writeDomain(QStringLiteral("com.apple.dock"),
                    {{QStringLiteral("persistent-others"), QVariantList{tile}}});
        registerOpener();
    }

    void registerOpener() {
        const QString applications = home_.filePath(QStringLiteral(".local/share/applications"));
        ASSERT_TRUE(QDir().mkpath(applications));
        ASSERT_TRUE(QDir().mkpath(home_.filePath(QStringLiteral(".config"))));
        const QString recorder = home_.filePath(QStringLiteral("record-opened"));
        QFile script(recorder);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(openedLog()).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(applications + QStringLiteral("/pilvo-recorder.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\nMimeType=text/plain;\n"
                                   "Exec=%1 %f\n")
                        .arg(recorder)
                        .toUtf8());
        entry.close();
        QFile defaults(home_.filePath(QStringLiteral(".config/mimeapps.list")));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\ntext/plain=pilvo-recorder.desktop\n");
    }

    QString openedLog() const { return home_.filePath(QStringLiteral("opened.txt")); }

    QStringList opened() const {
        QFile file(openedLog());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    /// `pictures` documents of the marker colour, then `texts` text files, named in that order.
    void fill(int pictures, int texts) {
        for (int i = 0; i < pictures; ++i) {
            QImage picture(128, 128, QImage::Format_RGB32);
            picture.fill(documentColour);
            ASSERT_TRUE(picture.save(folder_ + QStringLiteral("/a%1.png").arg(i, 2, 10, QLatin1Char('0'))));
        }
        for (int i = 0; i < texts; ++i) {
            writeText(QStringLiteral("t%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        }
    }

    void writeText(const QString& name) {
        QFile file(folder_ + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("some text\n");
    }

    void start() {
        const QVariantMap bookmarks{{folder_, LinuxBookmarkService().create(folder_)}};
        startDock({{FolderAccessStore::bookmarksKey, PropertyList::encodeBinary(bookmarks)}},
                  {{QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config"))},
                   {QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral(".local/share"))}});
        settleTile();
    }

    /// The tile once it is drawn and at rest: the row re-centres while icons arrive.
    void settleTile() {
        tile_ = settledMarker([this] { return tile(); }, drawnPixels, changeDeadline);
        ASSERT_GE(tile_.pixels, drawnPixels) << errors_.toStdString();
    }

    Marker tile() const { return colourPixels(dockBand(screen_), documentColour, colourTolerance); }

    /// The pointer away from the dock and any stack.
    void park() const {
        xdotool({QStringLiteral("mousemove"), QString::number(screen_.center().x()),
                 QString::number(screen_.top() + 100)});
    }

    /// Clicks the tile and waits for its stack's window. A click that a dock still rebuilding its
    /// row missed opens nothing: the tile is found again and clicked once more.
    void clickTile() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            xdotool({QStringLiteral("mousemove"), QString::number(tile_.bounds.center().x()),
                     QString::number(tile_.bounds.center().y())});
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
            if (waitUntil([&] { return !stackWindow().isEmpty(); }, missedClickDeadline)) {
                return;
            }
            park();
            settleTile();
        }
        ADD_FAILURE() << "no stack window after two clicks on the tile\n" << errors_.toStdString();
    }

    /// The program's mapped windows whose title matches `pattern`; empty when none is.
    QString windowNamed(const QString& pattern) const {
        return QString::fromUtf8(
                   output(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), QString::number(dock_.processId()),
                           QStringLiteral("--name"), pattern}))
            .trimmed();
    }

    /// The program's mapped stack window, titled after the folder.
    QString stackWindow() const { return windowNamed(QStringLiteral("^Work$")); }

    /// Opens the stack of a folder of five pictures, which shows as a fan.
    void openFan() {
        fill(5, 0);
        start();
        clickTile();
        ASSERT_TRUE(waitUntil([&] { return logged(QStringLiteral("Stack opened mode=fan count=5")); },
                              changeDeadline))
            << errors_.toStdString();
    }

    bool logged(const QString& text) const { return errors_.contains(text); }

    static void key(const QString& name) { xdotool({QStringLiteral("key"), name}); }

    /// The part of the screen above the tile where a stack shows.
    QRect aboveTile() const {
        return QRect(tile_.bounds.center().x() - 150, screen_.bottom() - 500, 300, 300).intersected(screen_);
    }

    QRect screen_;
    QString folder_;
    Marker tile_;
};

TEST_F(StackSession, AClickOnAFolderShowsItsFanAndEscapeClosesIt) {
    fill(5, 0);
    start();
    const QImage before = screenshot(aboveTile());
    clickTile();
    ASSERT_TRUE(waitUntil([&] { return !stackWindow().isEmpty(); }, changeDeadline)) << errors_.toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return logged(QStringLiteral("Stack opened mode=fan count=5")); }, changeDeadline))
        << errors_.toStdString();
    park();
    EXPECT_TRUE(waitUntil([&] { return screenshot(aboveTile()) != before; }, changeDeadline))
        << "the fan shows above the tile";
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([&] { return stackWindow().isEmpty(); }, changeDeadline)) << errors_.toStdString();
}

TEST_F(StackSession, AGridOpensTheSelectedFileThroughTheDesktop) {
    fill(3, 37);
    start();
    clickTile();
    ASSERT_TRUE(
        waitUntil([&] { return logged(QStringLiteral("Stack opened mode=grid count=40")); }, changeDeadline))
        << errors_.toStdString();
    ASSERT_FALSE(stackWindow().isEmpty());
    park();
    // Down selects the first file, Down again the one below it in the seven columns.
    key(QStringLiteral("Down"));
    key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return !opened().isEmpty(); }, changeDeadline)) << errors_.toStdString();
    EXPECT_EQ(opened(), QStringList{folder_ + QStringLiteral("/t04.txt")}) << errors_.toStdString();
    EXPECT_TRUE(waitUntil([&] { return stackWindow().isEmpty(); }, changeDeadline))
        << "opening closes the stack";
}

TEST_F(StackSession, AClickOnAnotherWindowClosesTheStack) {
    FocusWindow window;
    openFan();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(stackWindow().isEmpty());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("350")});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return stackWindow().isEmpty(); }, changeDeadline)) << errors_.toStdString();
}

TEST_F(StackSession, AFileCreatedInTheOpenFolderAppears) {
    openFan();
    ASSERT_FALSE(HasFatalFailure());
    QElapsedTimer elapsed;
    elapsed.start();
    writeText(QStringLiteral("new.txt"));
    // The deadline only stops a broken test; how soon the item shows is recorded.
    EXPECT_TRUE(
        waitUntil([&] { return logged(QStringLiteral("Stack opened mode=fan count=6")); }, changeDeadline))
        << errors_.toStdString();
    RecordProperty("appearedMilliseconds", static_cast<int>(elapsed.elapsed()));
    EXPECT_FALSE(stackWindow().isEmpty()) << "the stack stays open";
}

TEST_F(StackSession, SpaceShowsThePreviewAndSpaceAgainHidesIt) {
    openFan();
    ASSERT_FALSE(HasFatalFailure());
    park();
    const auto previewShown = [&] { return !windowNamed(QStringLiteral("^a00.png$")).isEmpty(); };
    key(QStringLiteral("space"));
    ASSERT_TRUE(waitUntil(previewShown, changeDeadline)) << errors_.toStdString();
    key(QStringLiteral("space"));
    EXPECT_TRUE(waitUntil([&] { return !previewShown(); }, changeDeadline)) << errors_.toStdString();
    EXPECT_FALSE(stackWindow().isEmpty()) << "the stack stays open";
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([&] { return stackWindow().isEmpty(); }, changeDeadline))
        << "and has the keyboard back";
}

} // namespace
} // namespace pilvo
