// The status item in the virtual display's tray, and its menu.
#include "dock_session_fixture.h"
#include "platform/property_list.h"
#include "support/event_wait.h"

#include <QFile>
#include <QRegularExpression>

namespace pilvo {
namespace {

QString xdotool(const QStringList& arguments) {
    return QString::fromUtf8(output(QStringLiteral("xdotool"), arguments)).trimmed();
}

/// The user's own values of the system dock's two keys, which the take-over changes.
const QVariantMap userDock{{QStringLiteral("autohide"), false},
                           {QStringLiteral("autohide-delay"), 0.25},
                           {QStringLiteral("orientation"), QStringLiteral("bottom")}};

class MenusTest : public DockSessionTest {
protected:
    QVariantMap dockDomain() const {
        QFile file(home_.filePath(QStringLiteral("Library/Preferences/com.apple.dock.plist")));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        try {
            return PropertyList::decode(file.readAll()).toMap();
        } catch (const std::exception&) {
            return {};
        }
    }

    /// The program's mapped windows.
    QStringList visibleWindows() const {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(dock_.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// Where a window lies on the screen.
    static QRect geometry(const QString& window) {
        static const QRegularExpression pattern(
            QStringLiteral(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))"));
        const auto match =
            pattern.match(xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
        if (!match.hasMatch()) {
            return {};
        }
        return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                match.captured(4).toInt()};
    }

    /// The program's icon in the tray along the top of the screen: a small window of its own there.
    std::optional<QRect> trayIcon() const {
        for (const QString& window : visibleWindows()) {
            const QRect frame = geometry(window);
            if (!frame.isEmpty() && frame.top() < trayHeight && frame.height() <= trayHeight) {
                return frame;
            }
        }
        return std::nullopt;
    }

    static constexpr int trayHeight = 32;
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
    const int before = static_cast<int>(visibleWindows().size());
    xdotool({QStringLiteral("mousemove"), QString::number(icon->center().x()),
             QString::number(icon->center().y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return static_cast<int>(visibleWindows().size()) > before; }, changeDeadline))
        << "a primary click pops the menu up";

    // Up from no selection takes the last row, "Restore System Dock & Quit".
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Up"),
             QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return dock_.state() == QProcess::NotRunning; }, changeDeadline))
        << errors_.toStdString();
    EXPECT_EQ(dock_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dock_.exitCode(), 0) << errors_.toStdString();
    EXPECT_EQ(dockDomain(), userDock);
}

} // namespace
} // namespace pilvo
