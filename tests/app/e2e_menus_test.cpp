// The status item in the virtual display's tray, and its menu.
#include "dock_session_fixture.h"
#include "platform/property_list.h"
#include "support/event_wait.h"

#include <QFile>

namespace pilvo {
namespace {

void xdotool(const QStringList& arguments) {
    output(QStringLiteral("xdotool"), arguments);
}

void click(QPoint point) {
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

/// The user's own values of the system dock's keys, two of which the take-over changes.
const QVariantMap userDock{{QStringLiteral("autohide"), false},
                           {QStringLiteral("autohide-delay"), 0.25},
                           {QStringLiteral("orientation"), QStringLiteral("bottom")}};

/// How far above a menu's bottom edge its last row is surely hit.
constexpr int lastRowReach = 10;

/// The dock beside a system tray of its own, which embeds icons.
class MenusTest : public DockSessionTest {
protected:
    void SetUp() override {
        DockSessionTest::SetUp();
        tray_.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                     QStringLiteral("--height"), QStringLiteral("24")});
        ASSERT_TRUE(tray_.waitForStarted()) << "trayer is installed by scripts/setup";
        ASSERT_TRUE(waitUntil([] { return !trayArea().isEmpty(); }, changeDeadline)) << "the tray shows";
    }

    void TearDown() override {
        DockSessionTest::TearDown();
        tray_.terminate();
        tray_.waitForFinished();
    }

    QVariantMap dockDomain() const { return domain(QStringLiteral("com.apple.dock")); }

    /// The program's own preference file as it is on disk.
    QVariantMap pilvoDomain() const { return domain(QStringLiteral("com.quorvalen.Pilvo")); }

    QVariantMap domain(const QString& name) const {
        QFile file(home_.filePath(QStringLiteral("Library/Preferences/%1.plist").arg(name)));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        try {
            return PropertyList::decode(file.readAll()).toMap();
        } catch (const std::exception&) {
            return {};
        }
    }

    /// The program's icon: its window in the tray.
    std::optional<QRect> trayIcon() const {
        const QRect tray = trayArea();
        for (const QRect& window : mappedWindows(dock_.processId())) {
            if (!window.isEmpty() && tray.contains(window)) {
                return window;
            }
        }
        return std::nullopt;
    }

    /// Clicks the icon at `icon` and answers where the menu that pops up lies; empty when none does.
    /// The menu opens by the icon, far above the panels, which the dock may rebuild meanwhile.
    QRect popUpMenu(const QRect& icon) const {
        const int middle = monitors().at(0).center().y();
        click(icon.center());
        QRect menu;
        const bool shown = waitUntil(
            [&] {
                for (const QRect& window : mappedWindows(dock_.processId())) {
                    if (window != icon && !window.isEmpty() && window.top() < middle) {
                        menu = window;
                        return true;
                    }
                }
                return false;
            },
            changeDeadline);
        return shown ? menu : QRect();
    }

    QProcess tray_;
};

TEST_F(MenusTest, TheTrayIconsMenuRestoresTheSystemDockAndQuits) {
    writeDomain(QStringLiteral("com.apple.dock"), userDock);
    startDock();
    ASSERT_TRUE(errors_.contains(QStringLiteral("native Dock replaced: true"))) << errors_.toStdString();
    EXPECT_EQ(dockDomain().value(QStringLiteral("autohide")), QVariant(true));

    std::optional<QRect> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, changeDeadline))
        << "the icon appears in the tray\n"
        << errors_.toStdString();
    const QRect menu = popUpMenu(*icon);
    ASSERT_FALSE(menu.isEmpty()) << "a primary click pops the menu up";

    // The last row is "Restore System Dock & Quit".
    click({menu.center().x(), menu.bottom() - lastRowReach});
    ASSERT_TRUE(waitUntil([&] { return dock_.state() == QProcess::NotRunning; }, changeDeadline))
        << errors_.toStdString();
    EXPECT_EQ(dock_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dock_.exitCode(), 0) << errors_.toStdString();
    EXPECT_EQ(dockDomain(), userDock);
}

// The settings window's title, as the window system knows it.
const QString settingsTitle = QStringLiteral("^Pilvo Settings$");

QStringList settingsWindows() {
    const QString found = QString::fromUtf8(
        output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), settingsTitle}));
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// Activates `window` and waits until the window manager gave it the keyboard.
bool giveKeyboardTo(const QString& window) {
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    return waitUntil(
        [&] {
            return QString::fromUtf8(output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}))
                       .trimmed() == window;
        },
        changeDeadline);
}

TEST_F(MenusTest, SettingsFromTheTrayOpensOneWindowWhoseMagnificationSliderTheKeyboardMoves) {
    startDock();
    std::optional<QRect> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, changeDeadline))
        << errors_.toStdString();
    // Below the disabled heading, the first row the keyboard reaches is "Settings…".
    const auto chooseSettings = [&] {
        ASSERT_FALSE(popUpMenu(*icon).isEmpty()) << "a primary click pops the menu up";
        xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    };
    chooseSettings();
    QStringList windows;
    ASSERT_TRUE(waitUntil([&] { return !(windows = settingsWindows()).isEmpty(); }, changeDeadline))
        << "a window titled \"Pilvo Settings\" opens\n"
        << errors_.toStdString();

    // The width slider has the keyboard first; Tab moves on to the magnification slider.
    ASSERT_TRUE(giveKeyboardTo(windows.front()));
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Tab"),
             QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right")});
    const auto magnification = [&]() -> std::optional<double> {
        const QVariant value = pilvoDomain().value(QStringLiteral("magnification"));
        return value.isValid() ? std::optional(value.toDouble()) : std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return magnification() > 1.65; }, changeDeadline))
        << "the stored magnification: " << magnification().value_or(-1);

    chooseSettings();
    EXPECT_FALSE(waitUntil([&] { return settingsWindows().size() > 1; }, std::chrono::seconds(2)))
        << "choosing it again brings the same window forward";
    EXPECT_EQ(settingsWindows(), windows);
}

// The application menu's "Quit Pilvo" is a live shortcut in the program's own window.
TEST_F(MenusTest, CtrlQInTheSettingsWindowQuitsAndRestoresTheSystemDock) {
    writeDomain(QStringLiteral("com.apple.dock"), userDock);
    startDock();
    std::optional<QRect> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, changeDeadline))
        << errors_.toStdString();
    ASSERT_FALSE(popUpMenu(*icon).isEmpty());
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    QStringList windows;
    ASSERT_TRUE(waitUntil([&] { return !(windows = settingsWindows()).isEmpty(); }, changeDeadline))
        << errors_.toStdString();

    ASSERT_TRUE(giveKeyboardTo(windows.front()));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    ASSERT_TRUE(waitUntil([&] { return dock_.state() == QProcess::NotRunning; }, changeDeadline))
        << errors_.toStdString();
    EXPECT_EQ(dock_.exitCode(), 0) << errors_.toStdString();
    EXPECT_EQ(dockDomain(), userDock);
}

} // namespace
} // namespace pilvo
