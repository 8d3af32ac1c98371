/*
 * Runs the real program in a home of its own and watches it from outside. Positions and pixels
 * come from X command-line tools whose text or image output is parsed here, so a tool that fails
 * shows up as an empty result and not as an error. The fixture writes preference files first, then
 * starts the program and waits for its ready line on standard error. Ending it goes through
 * SIGTERM, and a non-zero exit code fails the test.
 */
#include "app/dock_session_fixture.h"

#include "platform/property_list.h"
#include "support/event_wait.h"
#include "support/required_services.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <utility>

namespace pilvo {

// A program that cannot be started gives empty output, which callers read as nothing found.
QByteArray output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return process.readAllStandardOutput();
}

std::vector<QRect> monitors() {
    // Captures width, height, x and y in that order and skips the physical sizes:
    // "1920/508x1080/286+1920+0" gives 1920, 1080, 1920 and 0. The rectangle below wants x and y
    // first.
    static const QRegularExpression geometry(QStringLiteral(R"((\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))"));
    std::vector<QRect> found;
    auto match = geometry.globalMatch(
        QString::fromUtf8(output(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")})));
    while (match.hasNext()) {
        const auto m = match.next();
        found.emplace_back(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                           m.captured(2).toInt());
    }
    return found;
}

namespace {

// A label that is not in the text gives 0, since the empty capture converts to 0.
int field(const QString& text, const QString& name) {
    const QRegularExpression line(name + QStringLiteral(R"(:\s+(-?\d+))"));
    return line.match(text).captured(1).toInt();
}

// The frames of the mapped windows that `xdotool search --onlyvisible` finds with `criteria`.
std::vector<QRect> visibleWindows(const QStringList& criteria) {
    std::vector<QRect> frames;
    const QList<QByteArray> ids =
        output(QStringLiteral("xdotool"),
               QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria)
            .split('\n');
    for (const QByteArray& id : ids) {
        // The output ends with a newline, so the split leaves an empty last piece that is no
        // window.
        if (!id.isEmpty()) {
            frames.push_back(windowFrame(QString::fromUtf8(id)));
        }
    }
    return frames;
}

} // namespace

// A window that closed since it was found gives a rectangle of zeros.
QRect windowFrame(const QString& window) {
    const QString info =
        QString::fromUtf8(output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}));
    return {field(info, QStringLiteral("Absolute upper-left X")),
            field(info, QStringLiteral("Absolute upper-left Y")), field(info, QStringLiteral("Width")),
            field(info, QStringLiteral("Height"))};
}

std::vector<QRect> mappedWindows(qint64 pid) {
    return visibleWindows({QStringLiteral("--pid"), QString::number(pid)});
}

QRect trayArea() {
    QRect area;
    for (const QRect& frame : visibleWindows({QStringLiteral("--class"), QStringLiteral("trayer")})) {
        // Uniting with a null rectangle gives the other one, so the first frame is taken as it is.
        area |= frame;
    }
    return area;
}

QImage screenshot(const QRect& area) {
    const QString crop =
        QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    // A failed capture gives a null image of height 0, in which colourPixels finds no pixels.
    return QImage::fromData(
        output(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                          QStringLiteral("-crop"), crop, QStringLiteral("png:-")}));
}

Marker colourPixels(const QRect& area, QColor colour, int tolerance) {
    const QImage image = screenshot(area);
    Marker found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are added up: with a tolerance of 24, (8, 248, 247)
            // still matches (0, 255, 255), as 8 + 7 + 8 = 23.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <=
                tolerance) {
                ++found.pixels;
                // The image starts at the area's corner, so the offset turns its pixels back into
                // screen coordinates.
                found.bounds |= QRect(area.x() + x, area.y() + y, 1, 1);
            }
        }
    }
    return found;
}

QRect dockBand(const QRect& screen) {
    // QRect's bottom is the last row inside it, hence the + 1: on a screen 1080 high, 1079 - 400 +
    // 1 = 680, and the band covers rows 680 to 1079.
    return QRect(screen.left(), screen.bottom() - panelReach + 1, screen.width(), panelReach);
}

Marker settledMarker(const std::function<Marker()>& look, int pixels, std::chrono::milliseconds deadline) {
    Marker before;
    Marker now;
    (void)waitUntil(
        [&] {
            // The previous look moves into `before` as the new one arrives. The first look is
            // compared with an empty marker, so found pixels need at least a second look to count
            // as settled.
            before = std::exchange(now, look());
            return now.pixels >= pixels && now.pixels == before.pixels && now.bounds == before.bounds;
        },
        deadline);
    return now;
}

QRect runningIndicatorArea(const QRect& tile, const QRect& screen) {
    // The indicator is a few pixels wide under the tile's middle.
    constexpr int reach = 6;
    // A column of 2 × 6 + 1 = 13 pixels around the tile's middle. With the tile's bottom at 1069
    // and the screen's at 1079 it is 10 rows high, from 1070 to 1079.
    return QRect(tile.center().x() - reach, tile.bottom() + 1, 2 * reach + 1,
                 screen.bottom() - tile.bottom());
}

void DockSessionTest::SetUp() {
    ASSERT_TRUE(displayAvailable());
}

void DockSessionTest::TearDown() {
    // A program that is not running has process id 0, and a signal to 0 would reach the test's own
    // process group.
    if (dock_.state() == QProcess::NotRunning) {
        return;
    }
    ::kill(static_cast<pid_t>(dock_.processId()), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return dock_.state() == QProcess::NotRunning; }, changeDeadline));
    EXPECT_EQ(dock_.exitCode(), 0) << errors_.toStdString();
    // A program that ignored SIGTERM until the deadline is killed and waited for, so that it is
    // gone before the temporary home is removed.
    if (dock_.state() != QProcess::NotRunning) {
        dock_.kill();
        dock_.waitForFinished();
    }
}

// Creates the preferences folder on first use and replaces the domain's whole file; values of an
// earlier call are not merged.
void DockSessionTest::writeDomain(const QString& domain, const QVariantMap& values) {
    ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("Library/Preferences")));
    QFile file(home_.filePath(QStringLiteral("Library/Preferences/") + domain + QStringLiteral(".plist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PropertyList::encodeBinary(values));
}

void DockSessionTest::startDock(const QVariantMap& defaults, const std::map<QString, QString>& variables) {
    writeDomain(QStringLiteral("com.quorvalen.Pilvo"), defaults);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) {
        environment.insert(name, value);
    }
    // Set after the caller's variables, so the private home wins over a HOME among them. The
    // platform setting is removed so that the program does not inherit the one the tests run with.
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    dock_.setProcessEnvironment(environment);
    // Connected here and not in launchDock, so a restart keeps using the one handler.
    QObject::connect(&dock_, &QProcess::readyReadStandardError,
                     [this] { errors_ += QString::fromUtf8(dock_.readAllStandardError()); });
    launchDock();
}

// Needs a running program, because the signal goes to its process id. Preferences and environment
// stay as startDock set them.
void DockSessionTest::restartDock() {
    ::kill(static_cast<pid_t>(dock_.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return dock_.state() == QProcess::NotRunning; }, changeDeadline));
    ASSERT_EQ(dock_.exitCode(), 0) << errors_.toStdString();
    launchDock();
}

void DockSessionTest::launchDock() {
    // Without this the ready line of the previous run would end the wait below at once.
    errors_.clear();
    dock_.start(QStringLiteral(PILVO_EXECUTABLE), {});
    ASSERT_TRUE(waitUntil([&] { return errors_.contains(QStringLiteral("Pilvo ready.")); }, startDeadline))
        << errors_.toStdString();
}

} // namespace pilvo
