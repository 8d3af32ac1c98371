#include "app/dock_session_fixture.h"
#include "dock/dock_layout.h"
#include "model/pin.h"
#include "platform/property_list.h"
#include "support/accessibility_bus_tree.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"
#include "support/required_services.h"
#include "support/test_bundle.h"
#include "support/test_window_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <xcb/xcb.h>

namespace pilvo {
namespace {

// The pinned application whose tile the tests look for, in a colour nothing else on screen has.
const QColor markerColour(255, 0, 255);
// The last application, two tiles right of the marker one.
const QColor paleColour(0, 255, 0);
constexpr int colourTolerance = 24;
// The tile right of the marker one.
const QColor darkTileColour(40, 60, 80);
// Under this many marker pixels the tile counts as not shown (the reflection is faint).
constexpr int shownPixels = 200;
// A tile under the pointer grows at least this much in area.
constexpr double grownArea = 1.4;
// Two pixels differ clearly above this sum of channel differences.
constexpr int clearDifference = 96;
// The full Trash changes at least one pixel in this many of its tile's area.
constexpr int fullTrashShare = 80;
// Between the pointer's steps of a drag, so that the dock sees each position.
constexpr int dragStepMilliseconds = 40;

const QString rightMonitor = QStringLiteral("PILVO-RIGHT");
const QStringList rightMonitorLine = {QStringLiteral("--setmonitor"), rightMonitor,
                                      QStringLiteral("1920/508x1080/286+1920+0"), QStringLiteral("none")};

void pointAt(QPoint point) {
    output(QStringLiteral("xdotool"),
           {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

// Presses at `from`, pulls the tile past the drag threshold and on to `to` in steps, and releases.
void dragTile(QPoint from, QPoint to) {
    pointAt(from);
    output(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        pointAt(from + (to - from) * step / steps);
        QThread::msleep(dragStepMilliseconds);
    }
    output(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The titles of the dock's stored pins, in order.
QStringList storedPinTitles(const QString& home) {
    QFile file(home + QStringLiteral("/Library/Preferences/com.quorvalen.Pilvo.plist"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QVariantMap values = PropertyList::decode(file.readAll()).toMap();
    QStringList titles;
    for (const Pin& pin :
         Pin::decode(values.value(Pin::storageKey).toByteArray()).value_or(std::vector<Pin>{})) {
        titles << QFileInfo(pin.path).completeBaseName();
    }
    return titles;
}

// A number the dock stored in its preference file; none while it is not there.
std::optional<double> storedNumber(const QString& home, const QString& key) {
    QFile file(home + QStringLiteral("/Library/Preferences/com.quorvalen.Pilvo.plist"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QVariant value = PropertyList::decode(file.readAll()).toMap().value(key);
    return value.canConvert<double>() ? std::optional(value.toDouble()) : std::nullopt;
}

int field(const QString& text, const QString& name) {
    const QRegularExpression line(name + QStringLiteral(R"(:\s+(-?\d+))"));
    return line.match(text).captured(1).toInt();
}

// The process's mapped windows by id, with their frames (top-left and y down).
std::map<QString, QRect> visibleWindows(qint64 pid) {
    std::map<QString, QRect> windows;
    const QList<QByteArray> ids =
        output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)})
            .split('\n');
    for (const QByteArray& id : ids) {
        if (id.isEmpty()) {
            continue;
        }
        const QString info = QString::fromUtf8(
            output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromUtf8(id)}));
        windows[QString::fromUtf8(id)] =
            QRect(field(info, QStringLiteral("Absolute upper-left X")),
                  field(info, QStringLiteral("Absolute upper-left Y")), field(info, QStringLiteral("Width")),
                  field(info, QStringLiteral("Height")));
    }
    return windows;
}

// Whether `window` lies where the dock panel of `screen` does.
bool alongBottom(const QRect& window, const QRect& screen) {
    return window.left() == screen.left() && window.width() == screen.width() &&
           window.bottom() == screen.bottom() && window.height() <= panelReach;
}

// True when every monitor has a mapped panel along its bottom edge and no panel lies elsewhere.
bool panelsAlongTheBottomOf(const std::vector<QRect>& screens, qint64 pid) {
    const std::vector<QRect> windows = mappedWindows(pid);
    const bool everyScreen = std::ranges::all_of(screens, [&](const QRect& screen) {
        return std::ranges::any_of(windows, [&](const QRect& window) { return alongBottom(window, screen); });
    });
    const bool noStray = std::ranges::all_of(windows, [&](const QRect& window) {
        return std::ranges::any_of(screens, [&](const QRect& screen) { return alongBottom(window, screen); });
    });
    return everyScreen && noStray;
}

Marker marker(const QRect& area, QColor wanted = markerColour) {
    return colourPixels(area, wanted, colourTolerance);
}

// An X window of our own that records the button presses it gets.
class ClickTarget {
public:
    explicit ClickTarget(const QRect& frame) : connection_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
        window_ = xcb_generate_id(connection_.get());
        // Not managed by the window manager, so it stays where it is put: below every other window.
        const uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen->root,
                          static_cast<int16_t>(frame.x()), static_cast<int16_t>(frame.y()),
                          static_cast<uint16_t>(frame.width()), static_cast<uint16_t>(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(connection_.get(), window_);
        const uint32_t below[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection_.get(), window_, XCB_CONFIG_WINDOW_STACK_MODE, below);
        xcb_flush(connection_.get());
    }

    /// Whether a button press has arrived since the last call.
    bool pressed() {
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
            any = any || (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
            std::free(event);
        }
        return any;
    }

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t window_ = 0;
};

class DocksTest : public DockSessionTest {
protected:
    void SetUp() override {
        DockSessionTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        screens_ = monitors();
        ASSERT_EQ(screens_.size(), 2U) << "the virtual display has two monitors";
        away_ = QPoint(screens_[0].center().x(), screens_[0].top() + 100);
        pointAt(away_);
        layOutHome();
    }

    // Two pinned applications around the marker one, so the marker tile sits inside the dock; with
    // `dropTargets`, a fourth application and a pinned folder after them, and the dark application
    // notes the files it is opened with (`openedFiles`).
    void layOutHome(const QString& markerIdentifier = QStringLiteral("com.example.Marker"),
                    bool dropTargets = false) {
        const QString applications = home_.filePath(QStringLiteral("Applications"));
        const QString opener = home_.filePath(QStringLiteral("opener.sh"));
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.opened\"\n");
        script.close();
        QVariantList pins;
        for (const auto& [name, colour] : {std::pair{QStringLiteral("Grey"), QColor(90, 90, 90)},
                                           std::pair{QStringLiteral("Marker"), markerColour},
                                           std::pair{QStringLiteral("Dark"), darkTileColour},
                                           std::pair{QStringLiteral("Pale"), paleColour}}) {
            if (name == QStringLiteral("Pale") && !dropTargets) {
                continue;
            }
            const QString identifier =
                name == QStringLiteral("Marker") ? markerIdentifier : QStringLiteral("com.example.") + name;
            QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier},
                             {QStringLiteral("CFBundleIconFile"), QStringLiteral("icon.png")}};
            if (dropTargets && name == QStringLiteral("Dark")) {
                info.insert(QStringLiteral("CFBundleExecutable"), name);
            }
            const QString bundle = makeTestBundle(applications, name + QStringLiteral(".app"), info, opener);
            writeTestIcon(bundle, QStringLiteral("icon.png"), colour, 256);
            pins.append(QVariantMap{{QStringLiteral("tile-data"),
                                     QVariantMap{{QStringLiteral("file-data"),
                                                  QVariantMap{{QStringLiteral("_CFURLString"), bundle}}},
                                                 {QStringLiteral("file-label"), name}}}});
        }
        const QString inbox = home_.filePath(QStringLiteral("Inbox"));
        QDir().mkpath(inbox);
        const QVariantList others =
            !dropTargets ? QVariantList{}
                         : QVariantList{QVariantMap{
                               {QStringLiteral("tile-data"),
                                QVariantMap{{QStringLiteral("file-data"),
                                             QVariantMap{{QStringLiteral("_CFURLString"), inbox}}},
                                            {QStringLiteral("file-label"), QStringLiteral("Inbox")}}}}};
        writeDomain(QStringLiteral("com.apple.dock"), {{QStringLiteral("persistent-apps"), pins},
                                                       {QStringLiteral("persistent-others"), others}});
    }

    bool waitForPanels(const std::vector<QRect>& screens) {
        return waitUntil([&] { return panelsAlongTheBottomOf(screens, dock_.processId()); }, changeDeadline);
    }

    // The band along the bottom of the first monitor where its dock draws.
    QRect dockBand() const { return pilvo::dockBand(screens_[0]); }

    // Waits until the marker tile is drawn on the first monitor and answers where.
    Marker shownMarker() {
        Marker shown;
        EXPECT_TRUE(
            waitUntil([&] { return (shown = marker(dockBand())).pixels >= shownPixels; }, changeDeadline));
        return shown;
    }

    // Waits until the tile of `colour` is drawn and in the same place on two readings running (icons
    // arrive and tiles slide in later on a busy machine), and answers where.
    Marker restingTile(QColor colour, std::optional<QRect> area = std::nullopt) {
        Marker before;
        Marker shown;
        EXPECT_TRUE(waitUntil(
            [&] {
                before = std::exchange(shown, marker(area.value_or(dockBand()), colour));
                return shown.pixels >= shownPixels && shown.pixels == before.pixels &&
                       shown.bounds == before.bounds;
            },
            changeDeadline))
            << "the tile of " << colour.name().toStdString() << " comes to rest: " << describe(before)
            << " then " << describe(shown);
        return shown;
    }

    static std::string describe(const Marker& tile) {
        return QStringLiteral("%1 pixels in %2x%3+%4+%5")
            .arg(tile.pixels)
            .arg(tile.bounds.width())
            .arg(tile.bounds.height())
            .arg(tile.bounds.x())
            .arg(tile.bounds.y())
            .toStdString();
    }

    // Where the tiles of the drop targets' dock lie on the screen: each tile's middle, and a point of
    // the shelf between the groups. They are found from the marker and the pale tile, whose pure
    // colours no other icon has (running applications of other programs may join the dock, with
    // icons of any other colour). Those applications join the first group, so the folder and the
    // Trash are found from the dock's right end: the row is centred on the monitor, and the marker
    // tile is the third from its left end (after Finder and Grey).
    struct DropPoints {
        QPoint application;
        QPoint folder;
        QPoint trash;
        QPoint shelf;
    };

    DropPoints dropPoints() {
        const QRectF marked = restingTile(markerColour).bounds;
        const QRectF pale = restingTile(paleColour).bounds;
        const double step = (pale.center().x() - marked.center().x()) / 2;
        const double size = step / (1 + DockLayout::spacingFactor);
        const double separator = std::max(DockLayout::separatorFactor * size, DockLayout::separatorFloor);
        const double centre = screens_[0].x() + screens_[0].width() / 2.0;
        const double trash = 2 * centre - marked.center().x() + 2 * step;
        const double folder = trash - step;
        const int middle = static_cast<int>(marked.top() + size / 2);
        // Just above the icons' bottom edge, where only the shelf is.
        const int shelf = static_cast<int>(marked.top() + size - 4);
        return {.application = QPoint(static_cast<int>(marked.center().x() + step), middle),
                .folder = QPoint(static_cast<int>(folder), middle),
                .trash = QPoint(static_cast<int>(trash), middle),
                .shelf = QPoint(static_cast<int>(folder - (size + separator) / 2), shelf)};
    }

    // The files the dark application was last opened with.
    QStringList openedFiles() const {
        QFile opened(home_.filePath(QStringLiteral("Applications/Dark.app/Contents/MacOS/Dark.opened")));
        if (!opened.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(opened.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The id of a window of the dock that is not one of its panels: an alert.
    std::optional<QString> alertWindow() const {
        for (const auto& [id, frame] : visibleWindows(dock_.processId())) {
            if (std::ranges::none_of(screens_,
                                     [&](const QRect& screen) { return alongBottom(frame, screen); })) {
                return id;
            }
        }
        return std::nullopt;
    }

    // Answers the alert on screen with its default button.
    bool dismissAlert() {
        return waitUntil(
            [&] {
                const std::optional<QString> alert = alertWindow();
                if (alert) {
                    output(QStringLiteral("xdotool"),
                           {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *alert});
                    output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
                }
                return !alertWindow();
            },
            changeDeadline);
    }

    std::vector<QRect> screens_;
    QPoint away_;
};

TEST_F(DocksTest, EachMonitorGetsADockAlongItsBottomEdge) {
    startDock();
    EXPECT_TRUE(waitForPanels(screens_)) << errors_.toStdString();
}

TEST_F(DocksTest, TheTileUnderThePointerGrows) {
    startDock();
    const Marker resting = shownMarker();
    ASSERT_GE(resting.pixels, shownPixels);

    pointAt(resting.bounds.center());
    EXPECT_TRUE(
        waitUntil([&] { return marker(dockBand()).pixels >= resting.pixels * grownArea; }, changeDeadline))
        << "resting tile: " << resting.pixels << " pixels";
}

// The last tile of the dock in `band`, a screenshot of the dock's band: the `tileWidth` columns
// before the dock's right end (the last column unlike the band's empty top-left corner), in the rows
// `rows` of the tiles; none while no dock is drawn there. Other tiles come and go as other tests
// start applications; the Trash stays last.
QImage lastTile(const QImage& band, int tileWidth, std::pair<int, int> rows) {
    const QRgb empty = band.pixel(0, 0);
    int end = band.width();
    const auto blankColumn = [&](int x) {
        for (int y = 0; y < band.height(); ++y) {
            if (band.pixel(x, y) != empty) {
                return false;
            }
        }
        return true;
    };
    while (end > 0 && blankColumn(end - 1)) {
        --end;
    }
    if (end < tileWidth) {
        return {};
    }
    return band.copy(end - tileWidth, rows.first, tileWidth, rows.second - rows.first);
}

// The pixels in which two images of one size clearly differ; all of them when the sizes differ.
int changedPixels(const QImage& first, const QImage& second) {
    if (first.size() != second.size()) {
        return std::max(first.width() * first.height(), second.width() * second.height());
    }
    int changed = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QColor a = first.pixelColor(x, y);
            const QColor b = second.pixelColor(x, y);
            changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                           std::abs(a.blue() - b.blue()) >
                       clearDifference;
        }
    }
    return changed;
}

// The full Trash differs from the empty one in many pixels; a row that re-centres by a fraction of
// a pixel, or a tile that comes or goes beside it, changes only a few edges.
TEST_F(DocksTest, TheTrashTileShowsWhetherTheTrashHoldsFiles) {
    const QString trash = home_.filePath(QStringLiteral(".Trash"));
    ASSERT_TRUE(QDir().mkpath(trash));
    startDock();
    const Marker tile = shownMarker();
    const auto trashTile = [&] {
        return lastTile(screenshot(dockBand()), tile.bounds.width() * 3 / 2,
                        {tile.bounds.top() - dockBand().top(), tile.bounds.bottom() - dockBand().top()});
    };
    // True when the tile drawn now is the one drawn when `last` was taken.
    const auto settled = [&](QImage& last) {
        QImage now = trashTile();
        const bool same = !now.isNull() && now == last;
        last = std::move(now);
        return same;
    };
    QImage empty;
    ASSERT_TRUE(waitUntil([&] { return settled(empty); }, changeDeadline)) << "the dock comes to rest";

    QFile letter(home_.filePath(QStringLiteral("letter.txt")));
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    letter.close();
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(QFile::rename(letter.fileName(), trash + QStringLiteral("/letter.txt")));
    const int tileArea = empty.width() * empty.height();
    QImage full;
    ASSERT_TRUE(waitUntil(
        [&] {
            return changedPixels(full = trashTile(), empty) * fullTrashShare >= tileArea && !full.isNull();
        },
        changeDeadline))
        << "the full Trash is shown";
    RecordProperty("fullShownAfterMilliseconds", static_cast<int>(shown.elapsed()));
    ASSERT_TRUE(waitUntil([&] { return settled(full); }, changeDeadline)) << "the full Trash comes to rest";

    ASSERT_TRUE(QFile::remove(trash + QStringLiteral("/letter.txt")));
    EXPECT_TRUE(waitUntil([&] { return changedPixels(trashTile(), empty) * 3 <= changedPixels(full, empty); },
                          changeDeadline))
        << "emptying gives the empty Trash back";
}

TEST_F(DocksTest, TheLiveCalendarTileShowsADateInPlaceOfTheBundlesIcon) {
    layOutHome(QStringLiteral("com.apple.iCal"));
    startDock({{QStringLiteral("liveCalendarIcon"), true}});
    ASSERT_TRUE(
        waitUntil([&] { return marker(dockBand(), darkTileColour).pixels >= shownPixels; }, changeDeadline))
        << "the tiles beside it are drawn";
    EXPECT_EQ(marker(dockBand()).pixels, 0) << "no pixel of the bundle's own icon";
}

// Where the dock draws its separator line in `row` (a screenshot one pixel high across the shelf):
// a pixel much darker than the shelf left of it, with the line's highlight right beside it.
std::optional<int> separatorColumn(const QImage& row) {
    constexpr int darker = 40;
    constexpr int highlight = 60;
    const auto lightness = [&](int x) { return qGray(row.pixel(x, 0)); };
    for (int x = row.width() - 2; x >= 2; --x) {
        if (lightness(x) + darker < lightness(x - 2) && lightness(x + 1) > lightness(x) + highlight) {
            return x;
        }
    }
    return std::nullopt;
}

TEST_F(DocksTest, DraggingTheDividerUpGrowsTheTilesAndStoresALargerWidth) {
    constexpr double narrow = 0.15;
    // Windows are kept clear of the dock, so its band changes as it grows.
    startDock(
        {{QStringLiteral("dockWidthFraction"), narrow}, {QStringLiteral("keepWindowsAboveDock"), true}});
    const Marker resting = shownMarker();
    // The divider covers the separator gap over the shelf, where the separator line is drawn.
    constexpr int overShelf = 10;
    const QRect row(screens_[0].left(), screens_[0].bottom() - overShelf, screens_[0].width(), 1);
    // Tiles of other programs may join the row meanwhile and move the divider; a drag that missed
    // it stores nothing and is made again where the divider is then.
    constexpr int upwards = 60;
    constexpr std::chrono::seconds dragAnswer(3);
    const auto stored = [&] { return storedNumber(home_.path(), QStringLiteral("dockWidthFraction")); };
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<int> separator = separatorColumn(screenshot(row));
            if (!separator) {
                return false;
            }
            const QPoint divider(row.left() + *separator, row.top());
            dragTile(divider, divider - QPoint(0, upwards));
            return waitUntil([&] { return stored() > narrow; }, dragAnswer);
        },
        changeDeadline))
        << "a larger width is stored: " << stored().value_or(-1);
    pointAt(away_);

    EXPECT_TRUE(waitUntil([&] { return marker(dockBand()).pixels >= resting.pixels * 2; }, changeDeadline))
        << "resting tile: " << resting.pixels << " pixels";
}

TEST_F(DocksTest, AnAutoHidingDockHidesAndReturnsAtTheBottomEdge) {
    startDock({{QStringLiteral("autoHide"), true}});
    const QPoint edge(screens_[0].center().x(), screens_[0].bottom());
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(waitUntil([&] { return marker(dockBand()).pixels == 0; }, changeDeadline))
            << "hides, round " << round;
        pointAt(edge);
        EXPECT_GE(shownMarker().pixels, shownPixels) << "returns, round " << round;
        pointAt(away_);
    }
}

// On every monitor: the window manager frames each panel, and its frame must take the panel's
// input shape however early the dock set it.
TEST_F(DocksTest, AClickWhereThePanelDrawsNothingReachesTheWindowBehind) {
    std::vector<std::unique_ptr<ClickTarget>> behind;
    for (const QRect& screen : screens_) {
        behind.push_back(std::make_unique<ClickTarget>(pilvo::dockBand(screen)));
    }
    startDock();
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        const QRect band = pilvo::dockBand(screens_[i]);
        Marker tile;
        ASSERT_TRUE(waitUntil([&] { return (tile = marker(band)).pixels >= shownPixels; }, changeDeadline))
            << "the dock of monitor " << i << " is drawn";
        // Level with the tiles, beside the dock's left end.
        const QPoint empty(screens_[i].left() + 20, tile.bounds.center().y());
        ASSERT_TRUE(std::ranges::any_of(mappedWindows(dock_.processId()), [&](const QRect& window) {
            return window.contains(empty);
        })) << "the point lies on a panel";

        pointAt(empty);
        output(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(waitUntil([&] { return behind[i]->pressed(); }, changeDeadline)) << "monitor " << i;
    }
}

TEST_F(DocksTest, AtTheBottomEdgeTheDockShowsOverAFullScreenWindow) {
    startDock();
    const Marker resting = shownMarker();
    TestWindowClient window(Rect(screens_[0].left() + 100, screens_[0].top() + 100, 400, 300));
    ASSERT_NE(window.window(), 0U);
    window.send("fullscreen");
    ASSERT_TRUE(waitUntil([&] { return marker(dockBand()).pixels == 0; }, changeDeadline))
        << "the full-screen window covers the resting dock";

    const QPoint edge(resting.bounds.center().x(), screens_[0].bottom());
    pointAt(edge - QPoint(1, 0));
    pointAt(edge);
    EXPECT_GE(shownMarker().pixels, shownPixels);
}

TEST_F(DocksTest, AMaximisedWindowEndsAboveTheRestingDock) {
    startDock();
    const Marker tile = shownMarker();
    TestWindowClient window(Rect(screens_[0].left() + 100, screens_[0].top() + 100, 400, 300));
    ASSERT_TRUE(window.waitFor(QStringLiteral("home"), changeDeadline));

    window.send("maximize");
    const auto bottom = [&] {
        const QRect frame = windowFrame(QString::number(window.window()));
        return frame.y() + frame.height();
    };
    EXPECT_TRUE(waitUntil([&] { return bottom() > 400 && bottom() <= tile.bounds.top(); }, changeDeadline))
        << "the window ends at " << bottom() << ", the tile starts at " << tile.bounds.top();
}

TEST_F(DocksTest, OnAScaledScreenOnlyWindowsInTheDocksBandAreMoved) {
    const int top = screens_[0].top();
    const int left = screens_[0].left();
    // Windows of an application: the client run from a bundle.
    const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Windowed")},
                           {QStringLiteral("CFBundleExecutable"), QStringLiteral("Windowed")}};
    const QString bundle = makeTestBundle(home_.filePath(QStringLiteral("Applications")),
                                          QStringLiteral("Windowed.app"), info, testWindowClientProgram());
    const QString program = testBundleExecutable(bundle, info);
    // Clear of the dock in the window server's pixels, but not in the toolkit's halved points.
    TestWindowClient clear(Rect(left + 100, top + 300, 400, 200), QStringLiteral("Clear"), program);
    TestWindowClient overlapping(Rect(left + 700, top + screens_[0].height() - 250, 400, 200),
                                 QStringLiteral("Overlapping"), program);
    ASSERT_TRUE(clear.waitFor(QStringLiteral("home"), changeDeadline));
    ASSERT_TRUE(overlapping.waitFor(QStringLiteral("home"), changeDeadline));
    startDock({}, {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});

    ASSERT_TRUE(overlapping.waitFor(QStringLiteral("external"), changeDeadline)) << errors_.toStdString();
    EXPECT_FALSE(clear.waitFor(QStringLiteral("external"), std::chrono::milliseconds(0)));
}

TEST_F(DocksTest, ScreenReadersSeeEachDockAsAToolbarOfButtons) {
    const std::optional<AccessibilityBusTree> tree = AccessibilityBusTree::connect();
    ASSERT_TRUE(tree) << "the session has an accessibility bus (at-spi2-core)";
    startDock({}, {{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}});
    constexpr int applicationToTiles = 3;

    const AccessibilityBusTree::Node* dock = nullptr;
    std::vector<AccessibilityBusTree::Node> applications;
    // The program answers for its elements once it has built its docks.
    const auto described = [](const AccessibilityBusTree::Node& node) { return !node.role.isEmpty(); };
    ASSERT_TRUE(waitUntil(
        [&] {
            applications = tree->applications(applicationToTiles);
            dock = findNode(applications, QStringLiteral("tool bar"), QStringLiteral("Pilvo"));
            return dock != nullptr && !dock->children.empty() &&
                   std::ranges::all_of(dock->children, described);
        },
        changeDeadline));
    QStringList buttons;
    for (const AccessibilityBusTree::Node& tile : dock->children) {
        if (tile.name == QStringLiteral("Resize Dock")) {
            EXPECT_EQ(tile.role, QStringLiteral("splitter")) << "the divider after the tiles";
            continue;
        }
        EXPECT_EQ(tile.role, QStringLiteral("push button")) << tile.name.toStdString();
        buttons << tile.name;
    }
    EXPECT_TRUE(buttons.contains(QStringLiteral("Marker")))
        << buttons.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DocksTest, RemovingAMonitorRebuildsTheDocks) {
    startDock();
    ASSERT_TRUE(waitForPanels(screens_));

    output(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), rightMonitor});
    const bool rebuiltForOne = waitForPanels({screens_[0]});
    output(QStringLiteral("xrandr"), rightMonitorLine);
    EXPECT_TRUE(rebuiltForOne) << errors_.toStdString();
    EXPECT_TRUE(waitForPanels(screens_)) << "the monitor came back";
}

TEST_F(DocksTest, AnItemDraggedFarUpLeavesTheDockAndOneDraggedALittleUpStays) {
    layOutHome(QStringLiteral("com.example.Marker"), true);
    startDock();
    const Marker resting = restingTile(markerColour);
    ASSERT_GE(resting.pixels, shownPixels);
    // The row of the resting tiles: the dragged icon, above them, is not looked for there.
    const QRect row(dockBand().left(), resting.bounds.top(), dockBand().width(), resting.bounds.height());

    // Pressed near the tile's top edge, so the release point lies about as far above the tiles.
    const QPoint from(resting.bounds.center().x(), resting.bounds.top() + 8);
    dragTile(from, from - QPoint(0, 40));
    // Found again: running applications of other programs may have moved the row meanwhile.
    const Marker kept = restingTile(markerColour, row);
    const QPoint again(kept.bounds.center().x(), kept.bounds.top() + 8);
    pointAt(again);
    EXPECT_TRUE(
        waitUntil([&] { return marker(dockBand()).pixels >= resting.pixels * grownArea; }, changeDeadline))
        << "40 pt up: kept";

    dragTile(again, again - QPoint(0, 120));
    pointAt(away_);
    EXPECT_TRUE(waitUntil([&] { return marker(dockBand()).pixels == 0; }, changeDeadline))
        << "120 pt up: removed";
    EXPECT_EQ(storedPinTitles(home_.path()), (QStringList{"Grey", "Dark", "Pale", "Inbox"}));
}

TEST_F(DocksTest, AnApplicationDraggedTwoSlotsRightIsStoredThereAndStaysAfterARestart) {
    layOutHome(QStringLiteral("com.example.Marker"), true);
    startDock();
    const QPoint from = restingTile(markerColour).bounds.center();

    // Released over the folder, past every application: the tile takes the last slot before the
    // separator, wherever running applications of other programs have moved the row meanwhile.
    dragTile(from, QPoint(dropPoints().folder.x(), from.y()));
    EXPECT_TRUE(waitUntil(
        [&] {
            return storedPinTitles(home_.path()) == QStringList{"Grey", "Dark", "Pale", "Marker", "Inbox"};
        },
        changeDeadline))
        << storedPinTitles(home_.path()).join(u',').toStdString() << errors_.toStdString();

    restartDock();
    pointAt(away_);
    EXPECT_GT(restingTile(markerColour).bounds.center().x(), restingTile(paleColour).bounds.center().x())
        << "the tile is drawn after the last application";
}

// What our own XDND source made of a drop of `files` at `point` of the screen: "accepted",
// "refused", or its error output.
std::string dropFiles(QPoint point, const QStringList& files, bool move = false) {
    QProcess source;
    QStringList arguments{QString::number(point.x()), QString::number(point.y())};
    if (move) {
        arguments << QStringLiteral("--move");
    }
    source.start(QStringLiteral(PILVO_TEST_DRAG_SOURCE), arguments + files);
    if (!source.waitForFinished(std::chrono::milliseconds(changeDeadline).count())) {
        source.kill();
        source.waitForFinished();
        return "no answer in time";
    }
    return (source.readAllStandardOutput() + source.readAllStandardError()).trimmed().toStdString();
}

QString makeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    return path;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(DocksTest, FilesDroppedFromAnotherProgramGoWhereTheTileUnderThemSays) {
    layOutHome(QStringLiteral("com.example.Marker"), true);
    const QString outside = home_.filePath(QStringLiteral("Outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const auto inHome = [&](const QString& path) { return home_.filePath(path); };
    const auto exists = [&](const QString& path) { return QFileInfo::exists(inHome(path)); };
    makeFile(inHome(QStringLiteral("Inbox/kept.txt")), "kept");
    const QString tool =
        makeTestBundle(outside, QStringLiteral("Tool.app"),
                       {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Tool")}});
    startDock();

    struct Row {
        const char* name;
        QPoint DropPoints::*target;
        QStringList files;
        bool move;
        std::function<bool()> done;
    };
    const std::vector<Row> rows = {
        {"a document dropped on an application opens with it",
         &DropPoints::application,
         {makeFile(outside + QStringLiteral("/letter.txt"), "letter")},
         false,
         [&] { return openedFiles() == QStringList{outside + QStringLiteral("/letter.txt")}; }},
        {"files dropped on a folder move into it beside what it holds",
         &DropPoints::folder,
         {makeFile(outside + QStringLiteral("/one.txt"), "one"),
          makeFile(outside + QStringLiteral("/two.txt"), "two")},
         true,
         [&] {
             return exists(QStringLiteral("Inbox/one.txt")) && exists(QStringLiteral("Inbox/two.txt")) &&
                    !exists(QStringLiteral("Outside/one.txt")) &&
                    !exists(QStringLiteral("Outside/two.txt")) &&
                    contentOf(inHome(QStringLiteral("Inbox/kept.txt"))) == "kept";
         }},
        {"a file dropped on the Trash goes to the Trash",
         &DropPoints::trash,
         {makeFile(outside + QStringLiteral("/old.txt"), "old")},
         false,
         [&] {
             return exists(QStringLiteral(".Trash/old.txt")) && !exists(QStringLiteral("Outside/old.txt"));
         }},
        {"an application dropped on a folder is pinned, not moved into it",
         &DropPoints::folder,
         {tool},
         true,
         [&] {
             return storedPinTitles(home_.path()).contains(QStringLiteral("Tool")) && QFileInfo::exists(tool);
         }},
        {"a document dropped on the shelf between the groups is pinned",
         &DropPoints::shelf,
         {makeFile(outside + QStringLiteral("/notes.txt"), "notes")},
         false,
         [&] { return storedPinTitles(home_.path()).contains(QStringLiteral("notes")); }},
    };
    for (const Row& row : rows) {
        // Each drop changes the dock, so the tiles are found again once it is at rest.
        const QPoint target = dropPoints().*row.target;
        EXPECT_EQ(dropFiles(target, row.files, row.move), "accepted") << row.name;
        EXPECT_TRUE(waitUntil(row.done, changeDeadline)) << row.name << "\n" << errors_.toStdString();
    }
}

TEST_F(DocksTest, ADropThatEndsInAnAlertLeavesTheDockTakingDrops) {
    layOutHome(QStringLiteral("com.example.Marker"), true);
    const QString outside = home_.filePath(QStringLiteral("Outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    makeFile(home_.filePath(QStringLiteral("Inbox/one.txt")), "kept");
    const QString clash = makeFile(outside + QStringLiteral("/one.txt"), "new");
    const QString old = makeFile(outside + QStringLiteral("/old.txt"), "old");
    startDock();
    const DropPoints at = dropPoints();

    // The folder holds a file of that name: nothing is replaced, and an alert says so.
    EXPECT_EQ(dropFiles(at.folder, {clash}, true), "accepted")
        << "the drop is answered before the alert waits for the user";
    ASSERT_TRUE(waitUntil([&] { return alertWindow().has_value(); }, changeDeadline))
        << errors_.toStdString();
    ASSERT_TRUE(dismissAlert());
    EXPECT_EQ(contentOf(home_.filePath(QStringLiteral("Inbox/one.txt"))), "kept");
    EXPECT_TRUE(QFileInfo::exists(clash));

    EXPECT_EQ(dropFiles(at.trash, {old}), "accepted");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(home_.filePath(QStringLiteral(".Trash/old.txt"))); },
                          changeDeadline))
        << errors_.toStdString();
}

} // namespace
} // namespace pilvo
