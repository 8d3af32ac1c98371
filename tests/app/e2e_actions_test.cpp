#include "dock_session_fixture.h"
#include "model/pin.h"
#include "platform/property_list.h"
#include "support/event_wait.h"
#include "support/test_bundle.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <xcb/xcb.h>

namespace pilvo {
namespace {

// The one pinned application, in a colour nothing else on screen has.
const QColor tileColour(0, 255, 255);
constexpr int tileTolerance = 24;
constexpr int tilePixels = 200;

// A plain managed window of our own that can hold the keyboard.
class FocusWindow {
public:
    FocusWindow() : connection_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
        window_ = xcb_generate_id(connection_.get());
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 200, 200, 400, 300,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection_.get(), window_);
        xcb_flush(connection_.get());
    }

    QString id() const { return QString::number(window_); }

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t window_ = 0;
};

void xdotool(const QStringList& arguments) {
    output(QStringLiteral("xdotool"), arguments);
}

QString activeWindow(const QStringList& then = {}) {
    return QString::fromUtf8(
               output(QStringLiteral("xdotool"), QStringList{QStringLiteral("getactivewindow")} + then))
        .trimmed();
}

/// The dock with one pinned, stopped application, "Cyan".
class ActionsTest : public DockSessionTest {
protected:
    void SetUp() override {
        DockSessionTest::SetUp();
        screen_ = monitors().at(0);
        xdotool({QStringLiteral("mousemove"), QString::number(screen_.center().x()),
                 QString::number(screen_.top() + 100)});
        bundle_ = makeTestBundle(home_.filePath(QStringLiteral("Applications")), QStringLiteral("Cyan.app"),
                                 {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Cyan")},
                                  {QStringLiteral("CFBundleIconFile"), QStringLiteral("icon.png")}});
        writeTestIcon(bundle_, QStringLiteral("icon.png"), tileColour, 256);
        const QVariantMap fileData{{QStringLiteral("_CFURLString"), bundle_}};
        const QVariantMap tile{
            {QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), fileData}}}};
        writeDomain(QStringLiteral("com.apple.dock"),
                    {{QStringLiteral("persistent-apps"), QVariantList{tile}}});
    }

    Marker tile() const { return colourPixels(dockBand(screen_), tileColour, tileTolerance); }

    /// The canonical paths of the pins the program stored in its preference file.
    QStringList storedPins() const {
        QFile file(home_.filePath(QStringLiteral("Library/Preferences/com.quorvalen.Pilvo.plist")));
        QVariantMap domain;
        if (file.open(QIODevice::ReadOnly)) {
            try {
                domain = PropertyList::decode(file.readAll()).toMap();
            } catch (const std::exception&) {
            }
        }
        QStringList paths;
        for (const Pin& pin :
             Pin::decode(domain.value(Pin::storageKey).toByteArray()).value_or(std::vector<Pin>{})) {
            paths << QFileInfo(pin.path).canonicalFilePath();
        }
        return paths;
    }

    /// The mapped windows of the program: its panels, and a menu while one shows.
    int dockWindows() const {
        return static_cast<int>(
            output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"), QString::number(dock_.processId())})
                .count('\n'));
    }

    static void keys(const QStringList& names) {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + names);
    }

    QRect screen_;
    QString bundle_;
};

TEST_F(ActionsTest, RightClickShowsTheMenuAndKeepInDockUncheckedRemovesThePin) {
    startDock();
    Marker shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = tile()).pixels >= tilePixels; }, changeDeadline));
    const QString path = QFileInfo(bundle_).canonicalFilePath();
    ASSERT_TRUE(waitUntil([&] { return storedPins().contains(path); }, changeDeadline))
        << "the import is stored";
    const int panels = dockWindows();

    xdotool({QStringLiteral("mousemove"), QString::number(shown.bounds.center().x()),
             QString::number(shown.bounds.center().y())});
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(waitUntil([&] { return dockWindows() > panels; }, changeDeadline)) << "the menu shows";
    // "Options", then its first item, "Keep in Dock".
    keys({QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")});

    EXPECT_TRUE(waitUntil([&] { return !storedPins().contains(path); }, changeDeadline));
    xdotool({QStringLiteral("mousemove"), QString::number(screen_.center().x()),
             QString::number(screen_.top() + 100)});
    EXPECT_TRUE(waitUntil([&] { return tile().pixels == 0; }, changeDeadline)) << "the tile leaves";
}

TEST_F(ActionsTest, TheKeyChordGivesTheDockTheKeyboardAndEscapeGivesItBack) {
    FocusWindow window;
    startDock();
    ASSERT_TRUE(waitUntil([&] { return tile().pixels >= tilePixels; }, changeDeadline));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window.id()});
    ASSERT_EQ(activeWindow(), window.id());

    keys({QStringLiteral("ctrl+alt+d")});
    const QString dock = QString::number(dock_.processId());
    ASSERT_TRUE(
        waitUntil([&] { return activeWindow({QStringLiteral("getwindowpid")}) == dock; }, changeDeadline))
        << errors_.toStdString();
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == window.id(); }, changeDeadline));
}

} // namespace
} // namespace pilvo
