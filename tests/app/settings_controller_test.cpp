/*
 * Drives the settings window through its real widgets and checks what reaches the stored settings,
 * the fake host and the change callback. A test prepares settings, docks or the host, lets the
 * first lookup build the window, then clicks or presses keys and reads the results back. Traffic
 * in the other direction is checked as well: values changed outside the window must show after a
 * refresh or a sizing update, without being written again.
 */
#include "app/settings_controller.h"
#include "app/settings_slider.h"
#include "dock/dock_test_environment.h"
#include "support/fake_settings_host.h"
#include "support/qt_printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

namespace pilvo {
namespace {

// Joins the GoogleTest fixture to the dock environment, which supplies the preferences, their
// stored defaults and the docks that the tests share with the window.
class SettingsWindow : public testing::Test, public DockTestEnvironment {
protected:
    SettingsWindow() {
        // Counts notifications, so a test can tell one write from a repeated one and from none.
        preferences.onChange = [this] { ++changes; };
    }

    // Builds the window on first use, so settings stored or docks opened before that call are what
    // its controls first show. The lookups below go through here too, so even finding a checkbox
    // creates the window.
    SettingsController& window() {
        if (!window_) {
            window_ = std::make_unique<SettingsController>(host_);
        }
        return *window_;
    }

    // Works for any widget type that has text() and returns the first exact match. A miss records
    // a failure and returns null without ending the test. Look controls up again after refresh(),
    // which replaces them.
    template <typename Widget> Widget* find(const QString& text) {
        for (Widget* widget : window().findChildren<Widget*>()) {
            if (widget->text() == text) {
                return widget;
            }
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }

    QCheckBox* checkbox(const QString& title) { return find<QCheckBox>(title); }

    /// Where a control is, y up from the window's bottom edge, like the frames it was laid out by.
    static int top(const QWidget* widget) { return SettingsController::windowHeight - widget->y(); }

    // Delivers the key straight to the widget and returns after it has been handled, so the
    // effects can be checked on the next line without running the event loop.
    static void press(QWidget* widget, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &down);
    }

    int changes = 0;
    // The lambda looks for a dock each time it is called, so a dock opened later is found, and
    // null stands for having none. The host is declared before the window so that it outlives it.
    FakeSettingsHost host_{
        preferences, [this]() -> DockView* { return docks.empty() ? nullptr : &docks.front()->dockView(); }};
    std::unique_ptr<SettingsController> window_;
};

TEST_F(SettingsWindow, IsTheFixedSizeWindowPilvoSettingsWithItsControlsInOrderFromTheTop) {
    SettingsController& settings = window();
    EXPECT_EQ(settings.windowTitle(), QStringLiteral("Pilvo Settings"));
    EXPECT_EQ(settings.size(), QSize(510, 710));
    // Equal limits are what keep the user from resizing the window.
    EXPECT_EQ(settings.minimumSize(), settings.maximumSize());
    const QLabel* title = find<QLabel>(QStringLiteral("Pilvo"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->geometry(), QRect(30, 30, 450, 42)) << "the title's top is 680 points up";

    const std::vector<const QWidget*> order{
        title,
        find<QLabel>(QStringLiteral("A familiar place for your Mac.")),
        find<QLabel>(QStringLiteral("Appearance")),
        find<QLabel>(QStringLiteral("Dock width")),
        find<QLabel>(QStringLiteral("Magnification")),
        checkbox(QStringLiteral("Automatically hide and show Pilvo")),
        checkbox(QStringLiteral("Show on every display")),
        checkbox(QStringLiteral("Compatibility mode: keep the system Dock available")),
        checkbox(QStringLiteral("Open at login")),
        checkbox(QStringLiteral("Keep windows above Pilvo")),
        checkbox(QStringLiteral("Always show the empty Trash icon")),
        checkbox(QStringLiteral("Show today’s date on Calendar")),
        find<QPushButton>(QStringLiteral("Enable Window Controls…")),
        find<QPushButton>(QStringLiteral("Tip the Developer…")),
    };
    // Each control is compared with the one before it, so the loop starts at 1. Entry 0 was
    // checked for null above, and each later one is checked here before it is used.
    for (std::size_t i = 1; i < order.size(); ++i) {
        ASSERT_NE(order[i], nullptr);
        EXPECT_LT(order[i]->y(), SettingsController::windowHeight) << i;
        EXPECT_GT(top(order[i - 1]), top(order[i])) << "control " << i << " lies below control " << i - 1;
    }
    const QPushButton* dockSettings = find<QPushButton>(QStringLiteral("System Dock Settings…"));
    EXPECT_EQ(dockSettings->y(), find<QPushButton>(QStringLiteral("Enable Window Controls…"))->y())
        << "the two buttons side by side";
}

TEST_F(SettingsWindow, EveryCheckboxWritesItsSettingAndCallsTheChangeCallback) {
    struct Case {
        const char* title;
        const QString& key;
    };
    const Case cases[] = {
        {"Automatically hide and show Pilvo", PreferenceKey::autoHide},
        {"Show on every display", PreferenceKey::allDisplays},
        {"Keep windows above Pilvo", PreferenceKey::keepWindowsAboveDock},
        {"Always show the empty Trash icon", PreferenceKey::alwaysEmptyTrashIcon},
        {"Show today’s date on Calendar", PreferenceKey::liveCalendarIcon},
    };
    for (const Case& c : cases) {
        QCheckBox* box = checkbox(QString::fromUtf8(c.title));
        ASSERT_NE(box, nullptr) << c.title;
        // The starting value is read, not assumed: whichever way a setting starts, the box must
        // show it and one click must invert it.
        const bool before = defaults.boolValue(c.key);
        EXPECT_EQ(box->isChecked(), before) << c.title << ": shows the stored value";
        // All cases share one window and one counter, so only the difference made by this click
        // counts.
        const int changesBefore = changes;
        box->click();
        EXPECT_EQ(defaults.boolValue(c.key), !before) << c.title;
        EXPECT_EQ(changes, changesBefore + 1) << c.title;
    }
}

TEST_F(SettingsWindow, TheAppearancePopUpStoresTheChosenCase) {
    QComboBox* popUp = window().findChild<QComboBox*>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->currentText(), QStringLiteral("Automatic"));
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("Light"));
    // Qt emits activated only for a choice by the user, not for an index set from code, so the
    // test emits it by hand. Index 1 is the dark case; index 7 lies outside the three entries and
    // must neither write nor notify.
    Q_EMIT popUp->activated(1);
    EXPECT_EQ(preferences.dockAppearance(), DockAppearance::dark);
    EXPECT_EQ(changes, 1);
    Q_EMIT popUp->activated(7);
    EXPECT_EQ(preferences.dockAppearance(), DockAppearance::dark) << "an index outside the cases is ignored";
    EXPECT_EQ(changes, 1);
}

TEST_F(SettingsWindow, WithoutDocksTheWidthSliderSpansTheWholeRangeAndTheLabelsRound) {
    // Stored before the window exists, so its first layout must show them: 0.456 is 45.6 percent
    // and rounds to "46%", while 1.5 keeps its one decimal.
    defaults.setValue(PreferenceKey::dockWidthFraction, 0.456);
    defaults.setValue(PreferenceKey::magnification, 1.5);
    SettingsController& settings = window();
    EXPECT_DOUBLE_EQ(settings.iconSlider()->minimumValue(), 0.1);
    EXPECT_DOUBLE_EQ(settings.iconSlider()->maximumValue(), 0.98);
    EXPECT_NEAR(settings.iconSlider()->doubleValue(), 0.456, 0.001);
    EXPECT_EQ(settings.sizeLabel()->text(), QStringLiteral("46%"));
    EXPECT_EQ(settings.magnifyLabel()->text(), QStringLiteral("1.5×"));

    // NaN cannot be rounded to a percentage, so the label needs a case of its own. The value is
    // stored behind the window's back, hence the explicit update.
    defaults.setValue(PreferenceKey::dockWidthFraction, std::numeric_limits<double>::quiet_NaN());
    settings.updateSizingControls();
    EXPECT_EQ(settings.sizeLabel()->text(), QStringLiteral("–")) << "no number, no percentage";
}

TEST_F(SettingsWindow, WithADockTheWidthSliderSpansItsIconSizesAndShowsItsWidth) {
    DockView& view = openDock().dockView();
    SettingsController& settings = window();
    // With a dock the limits are no longer fixed: they are the widths the dock would have with
    // icons of 16 and of 96 points.
    EXPECT_DOUBLE_EQ(settings.iconSlider()->minimumValue(), view.widthFraction(16));
    EXPECT_DOUBLE_EQ(settings.iconSlider()->maximumValue(), view.widthFraction(96));
    EXPECT_NEAR(settings.iconSlider()->doubleValue(), view.actualWidthFraction(), 0.001);

    // At 16 points each, 120 more icons need at least 1920 points before any spacing. No icon size
    // fits then, so both ends of the range meet at 0.98 instead of the minimum passing the
    // maximum.
    for (int i = 0; i < 120; ++i) {
        launch(QStringLiteral("App%1").arg(i));
    }
    settings.updateSizingControls();
    EXPECT_DOUBLE_EQ(settings.iconSlider()->minimumValue(), 0.98) << "even 16-pt icons overflow";
    EXPECT_DOUBLE_EQ(settings.iconSlider()->maximumValue(), settings.iconSlider()->minimumValue());
}

TEST_F(SettingsWindow, MovingTheSlidersWritesWidthAndMagnification) {
    openDock();
    SettingsController& settings = window();
    // A known size to compare with: widening the dock by one page step must store a larger one.
    defaults.setValue(PreferenceKey::restingIconSize, 48.0);
    settings.iconSlider()->setFocus();
    press(settings.iconSlider(), Qt::Key_PageUp);
    EXPECT_NEAR(defaults.doubleValue(PreferenceKey::dockWidthFraction), settings.iconSlider()->doubleValue(),
                1e-12);
    EXPECT_GT(defaults.doubleValue(PreferenceKey::restingIconSize), 48) << "the icons are sized again";
    // One key press writes both the width and the icon size, yet the callback runs only once.
    EXPECT_EQ(changes, 1);

    const double before = defaults.doubleValue(PreferenceKey::magnification);
    press(settings.magnifySlider(), Qt::Key_Right);
    const double after = defaults.doubleValue(PreferenceKey::magnification);
    EXPECT_GT(after, before);
    EXPECT_EQ(changes, 2);
    // The label must follow the stored value, formatted with one decimal.
    EXPECT_EQ(settings.magnifyLabel()->text(), QString::number(after, 'f', 1) + QStringLiteral("×"));
}

TEST_F(SettingsWindow, ValuesSetFromCodeDoNotWriteTheSettingsAgain) {
    openDock();
    SettingsController& settings = window();
    // Updating moves the slider from code. If that counted as a user's move, the slider's own
    // rounding could replace the stored value, and each refresh would notify the docks.
    defaults.setValue(PreferenceKey::magnification, 2.0);
    settings.updateSizingControls();
    settings.refresh();
    EXPECT_EQ(changes, 0);
    EXPECT_NEAR(window().magnifySlider()->doubleValue(), 2.0, 0.002);
}

TEST_F(SettingsWindow, CompatibilityModeHandsTheSystemDockBackWithoutTheChangeCallback) {
    QCheckBox* compatibility = checkbox(QStringLiteral("Compatibility mode: keep the system Dock available"));
    // The box is the inverse of the stored setting: checked means the system Dock stays available,
    // so replaceSystemDock is false.
    ASSERT_FALSE(compatibility->isChecked()) << "unchecked while the system Dock is hidden";

    compatibility->click();
    EXPECT_FALSE(host_.systemDockHidden);
    EXPECT_FALSE(defaults.boolValue(PreferenceKey::replaceSystemDock));
    EXPECT_EQ(changes, 0) << "the docks need no new layout";

    compatibility->click();
    EXPECT_TRUE(host_.systemDockHidden);
    EXPECT_TRUE(defaults.boolValue(PreferenceKey::replaceSystemDock));
    // Each click asks the host exactly once, first to give the system Dock back and then to hide
    // it again.
    EXPECT_EQ(host_.systemDockSwitches, 2);
}

TEST_F(SettingsWindow, AFailedSwitchShowsTheErrorAndTheRealStateAndKeepsTheSetting) {
    // Starts with the system Dock available, so the box is checked and the click asks to hide it.
    // The host refuses, and the box has to return to checked although the click had just cleared
    // it.
    host_.systemDockHidden = false;
    defaults.setValue(PreferenceKey::replaceSystemDock, false);
    QCheckBox* compatibility = checkbox(QStringLiteral("Compatibility mode: keep the system Dock available"));
    ASSERT_TRUE(compatibility->isChecked());
    host_.systemDockFailure = QStringLiteral("Another Pilvo session is managing the system Dock.");

    compatibility->click();
    EXPECT_TRUE(compatibility->isChecked()) << "back to the system Dock's real state";
    EXPECT_FALSE(defaults.boolValue(PreferenceKey::replaceSystemDock));
    ASSERT_EQ(host_.shownAlerts.shown().size(), 1U);
    // The alert carries the host's own reason unchanged.
    EXPECT_EQ(host_.shownAlerts.shown().front().messageText, *host_.systemDockFailure);
}

TEST_F(SettingsWindow, OpenAtLoginRegistersAndShowsTheRealStateWhenThatFails) {
    QCheckBox* login = checkbox(QStringLiteral("Open at login"));
    ASSERT_FALSE(login->isChecked());
    login->click();
    EXPECT_TRUE(host_.login.isEnabled());

    // Set after the first click so that registering succeeds and only the removal by the second
    // click fails.
    host_.login.failNext(QStringLiteral("Could not remove the login item."));
    login->click();
    EXPECT_TRUE(login->isChecked()) << "the item is still registered";
    EXPECT_TRUE(host_.login.isEnabled());
    ASSERT_EQ(host_.shownAlerts.shown().size(), 1U);
    EXPECT_EQ(changes, 0) << "no preference is written";
}

TEST_F(SettingsWindow, ButtonsAskForWindowControlsOpenTheSystemDockSettingsAndTheSupportPage) {
    find<QPushButton>(QStringLiteral("Enable Window Controls…"))->click();
    EXPECT_EQ(host_.accessRequests, 1);
    find<QPushButton>(QStringLiteral("System Dock Settings…"))->click();
    EXPECT_EQ(host_.opened, QStringList{"x-apple.systempreferences:com.apple.Desktop-Settings.extension"});
    find<QPushButton>(QStringLiteral("Tip the Developer…"))->click();
    EXPECT_EQ(host_.supportPages, 1);

    // Granting access alone changes nothing on screen; the refresh reads it. The lookup by the new
    // title also proves that the button was renamed.
    host_.trusted = true;
    window().refresh();
    const QPushButton* granted = find<QPushButton>(QStringLiteral("Window Controls Enabled"));
    ASSERT_NE(granted, nullptr);
    EXPECT_FALSE(granted->isEnabled());
}

TEST_F(SettingsWindow, RefreshRebuildsEveryControlFromTheCurrentSettings) {
    SettingsController& settings = window();
    // Both values change behind the window, one in the stored settings and one in the login item,
    // so only the refresh can bring them to the boxes.
    defaults.setValue(PreferenceKey::autoHide, true);
    host_.login.setEnabled(true);
    settings.refresh();
    EXPECT_TRUE(checkbox(QStringLiteral("Automatically hide and show Pilvo"))->isChecked());
    EXPECT_TRUE(checkbox(QStringLiteral("Open at login"))->isChecked());
    // Old boxes that were merely hidden or waiting for deletion would still be children of the
    // window and would raise the count to 14.
    EXPECT_EQ(settings.findChildren<QCheckBox*>().size(), 7) << "the old controls are gone";
}

TEST_F(SettingsWindow, TheTrashCheckboxFollowsTheSettingWhenTheSizingControlsUpdate) {
    SettingsController& settings = window();
    defaults.setValue(PreferenceKey::alwaysEmptyTrashIcon, true);
    // Unlike refresh(), this call is expected to update the box through the window's own accessor,
    // and the change from code must not count as a click.
    settings.updateSizingControls();
    EXPECT_TRUE(settings.trashAppearanceButton()->isChecked());
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace pilvo
