/*
 * Lays out the settings window and carries each control's change to the host. build() makes the
 * controls from the current settings; refresh() deletes them and builds again, so no state may be
 * kept in a control alone. A user's action runs a change or toggle method, which writes to the
 * host's preferences or calls a host service, while updateSizingControls() goes the other way and
 * copies stored values into existing controls without setting off those methods. The controls
 * belong to the window, and the QPointer members turn null when they are deleted.
 */
#include "app/settings_controller.h"

#include "app/settings_host.h"
#include "app/settings_slider.h"
#include "core/error.h"
#include "dock/dock_layout.h"
#include "dock/dock_sizing.h"
#include "dock/dock_view.h"
#include "model/dock_preferences.h"
#include "platform/alerts.h"
#include "platform/login_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <array>

namespace pilvo {

namespace {

// Range of the width slider while no dock exists to supply its limits.
constexpr double slidersWithoutDocksMinimum = 0.1;
constexpr double slidersWithoutDocksMaximum = 0.98;
constexpr double smallestMagnification = 1.0;
constexpr double largestMagnification = 2.2;
constexpr int checkboxX = 32;
constexpr int checkboxWidth = 447;
constexpr int rowHeight = 24;
constexpr int noteFontSize = 11;
// The controls below the appearance move up twice as the window is built, leaving room above.
constexpr int firstShift = 36;
// What exists at both shifts ends 108 points higher, the controls of buildPermissions() 72 higher,
// and those of buildAppearance() stay where they are placed.
constexpr int secondShift = 72;

const QString systemDockSettingsAddress =
    QStringLiteral("x-apple.systempreferences:") + QStringLiteral("com.apple.Desktop-Settings.extension");

// The order is also that of the combo box entries, so an entry's index is its index here;
// changeDockAppearance() relies on it.
constexpr std::array<DockAppearance, 3> appearances{DockAppearance::light, DockAppearance::dark,
                                                    DockAppearance::automatic};

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

void setFontPixelSize(QWidget* widget, int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    widget->setFont(font);
}

void useSecondaryColour(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

} // namespace

SettingsController::SettingsController(SettingsHost& host) : host_(host) {
    setWindowTitle(QStringLiteral("Pilvo Settings"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(windowWidth, windowHeight);
    build();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Subtracting the window's own centre turns the screen's centre into a top-left corner;
        // without a screen the position is left as it is.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void SettingsController::refresh() {
    // Deleted at once, not later, because shiftUp() in build() moves every direct child and would
    // catch old ones. Only direct children are listed: each takes its own children with it, and a
    // recursive list would delete those twice.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    build();
}

// The order of the calls is part of the layout, since shiftUp() moves whatever exists at that
// moment. The empty-Trash and Calendar checkboxes are both placed at y 134, yet end apart at 134 +
// 36 + 72 = 242 and 134 + 72 = 206.
void SettingsController::build() {
    QLabel* title = label(QStringLiteral("Pilvo"), 30, 530, 450, 42);
    setFontPixelSize(title, 30, QFont::Light);
    QLabel* subtitle = label(QStringLiteral("A familiar place for your Mac."), 32, 506, 445, 24);
    setFontPixelSize(subtitle, 13);
    useSecondaryColour(subtitle);
    buildSizing();
    buildSwitches();
    shiftUp(firstShift);
    buildPermissions();
    shiftUp(secondShift);
    buildAppearance();
}

void SettingsController::buildSizing() {
    label(QStringLiteral("Dock width"), 32, 455, 120, 22);
    sizeLabel_ = valueLabel(455);
    iconSlider_ = new SettingsSlider(this);
    iconSlider_->setToolTip(
        QStringLiteral("Icons scale with the Dock. You can also drag its divider to resize."));
    iconSlider_->setAccessibleName(QStringLiteral("Dock width"));
    place(iconSlider_, 155, 452, 260, 24);
    updateWidthSlider();
    connect(iconSlider_, &QSlider::valueChanged, this, [this] { changeSize(); });

    label(QStringLiteral("Magnification"), 32, 407, 120, 22);
    magnifyLabel_ = valueLabel(407);
    magnifySlider_ = new SettingsSlider(this);
    magnifySlider_->setAccessibleName(QStringLiteral("Magnification"));
    // The range comes first, because setValue() turns a value into a position by the range then in
    // force.
    magnifySlider_->setRange(smallestMagnification, largestMagnification);
    magnifySlider_->setValue(host_.preferences().defaults().doubleValue(PreferenceKey::magnification));
    place(magnifySlider_, 155, 404, 260, 24);
    connect(magnifySlider_, &QSlider::valueChanged, this, [this] { changeMagnification(); });
    updateLabels();
}

void SettingsController::buildSwitches() {
    const UserDefaults& defaults = host_.preferences().defaults();
    checkbox(QStringLiteral("Automatically hide and show Pilvo"), defaults.boolValue(PreferenceKey::autoHide),
             357, &SettingsController::toggleAutoHide);
    checkbox(QStringLiteral("Show on every display"), defaults.boolValue(PreferenceKey::allDisplays), 321,
             &SettingsController::toggleDisplays);
    // The box is the reverse of hiding: checked means the system Dock is available. It shows the
    // state the host reports, not the stored replaceSystemDock setting.
    replaceButton_ = checkbox(QStringLiteral("Compatibility mode: keep the system Dock available"),
                              !host_.isSystemDockHidden(), 285, &SettingsController::toggleReplace);
    note(QStringLiteral("Configure the system Dock yourself. Suggested: position Right and automatically "
                        "hide/show."),
         52, 246, 415, 32);
    LoginItemService* loginItem = host_.loginItem();
    loginButton_ = checkbox(QStringLiteral("Open at login"), loginItem != nullptr && loginItem->isEnabled(),
                            206, &SettingsController::toggleLogin);
    // Without a login service the checkbox stays visible, but unchecked and disabled.
    loginButton_->setEnabled(loginItem != nullptr);
    checkbox(QStringLiteral("Keep windows above Pilvo"),
             defaults.boolValue(PreferenceKey::keepWindowsAboveDock), 170,
             &SettingsController::toggleKeepWindowsAbove)
        ->setToolTip(
            QStringLiteral("Keeps windows above the resting icons. Magnification can overlap windows. "
                           "Requires Window Controls; pauses when automatic hiding is enabled."));
    trashAppearanceButton_ = checkbox(QStringLiteral("Always show the empty Trash icon"),
                                      defaults.boolValue(PreferenceKey::alwaysEmptyTrashIcon), 134,
                                      &SettingsController::toggleTrashAppearance);
    trashAppearanceButton_->setToolTip(QStringLiteral("Changes the icon only. Files remain in the Trash."));
}

void SettingsController::buildPermissions() {
    checkbox(QStringLiteral("Show today’s date on Calendar"),
             host_.preferences().defaults().boolValue(PreferenceKey::liveCalendarIcon), 134,
             &SettingsController::toggleCalendarIcon)
        ->setToolTip(QStringLiteral("Uses Apple's live Calendar artwork. Updates automatically, even when "
                                    "Calendar is closed. No calendar access required."));
    // Read once per build; the button's text and enabled state follow a later change of access
    // only through refresh().
    const bool trusted = host_.hasWindowControlAccess();
    auto* access = new QPushButton(trusted ? QStringLiteral("Window Controls Enabled")
                                           : QStringLiteral("Enable Window Controls…"),
                                   this);
    access->setEnabled(!trusted);
    place(access, 30, 83, 230, 32);
    connect(access, &QPushButton::clicked, this, [this] { host_.requestWindowControlAccess(); });
    auto* dockSettings = new QPushButton(QStringLiteral("System Dock Settings…"), this);
    place(dockSettings, 266, 83, 215, 32);
    connect(dockSettings, &QPushButton::clicked, this,
            [this] { host_.openAddress(QUrl(systemDockSettingsAddress)); });
    note(QStringLiteral(
             "Enable Pilvo in Device Control and Data Access. If already on but not working, remove its "
             "entry and add Pilvo from Applications again."),
         32, 35, 440, 40);
}

void SettingsController::buildAppearance() {
    label(QStringLiteral("Appearance"), 32, 590, 120, 22);
    auto* appearance = new QComboBox(this);
    for (const DockAppearance value : appearances) {
        appearance->addItem(capitalised(rawValue(value)));
    }
    const auto selected =
        std::find(appearances.begin(), appearances.end(), host_.preferences().dockAppearance());
    appearance->setCurrentIndex(static_cast<int>(selected - appearances.begin()));
    appearance->setToolTip(QStringLiteral("Automatic follows the system’s Light or Dark appearance."));
    appearance->setAccessibleName(QStringLiteral("Appearance"));
    place(appearance, 155, 587, 160, 26);
    // activated, unlike currentIndexChanged, is sent only for a user's choice, so setting the
    // index from code writes nothing.
    connect(appearance, &QComboBox::activated, this, [this](int index) { changeDockAppearance(index); });

    auto* tip = new QPushButton(QStringLiteral("Tip the Developer…"), this);
    place(tip, 30, 51, 190, 32);
    connect(tip, &QPushButton::clicked, this, [this] { host_.showSupportPage(); });
    note(QStringLiteral(
             "Tips are a way to say thanks and might help me fix a few bugs. No promises. Pilvo is free."),
         32, 15, 446, 32);
}

QLabel* SettingsController::label(const QString& text, int x, int y, int width, int height) {
    auto* result = new QLabel(text, this);
    place(result, x, y, width, height);
    return result;
}

QLabel* SettingsController::note(const QString& text, int x, int y, int width, int height) {
    QLabel* result = label(text, x, y, width, height);
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFontPixelSize(result, noteFontSize);
    useSecondaryColour(result);
    return result;
}

QLabel* SettingsController::valueLabel(int y) {
    QLabel* result = label(QString(), 422, y, 56, 22);
    result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    useSecondaryColour(result);
    return result;
}

QCheckBox* SettingsController::checkbox(const QString& text, bool checked, int y,
                                        void (SettingsController::*action)(bool)) {
    auto* box = new QCheckBox(text, this);
    box->setChecked(checked);
    place(box, checkboxX, y, checkboxWidth, rowHeight);
    // Only the user's clicks, never a state set from code, reach the action.
    connect(box, &QCheckBox::clicked, this, [this, action](bool on) { (this->*action)(on); });
    return box;
}

void SettingsController::place(QWidget* widget, int x, int y, int width, int height) {
    // Turns y-up coordinates, measured to the widget's lower edge, into Qt's, measured from the
    // top. The title at y 530 with height 42 lands at 710 - 530 - 42 = 138, and the two shifts
    // bring it to 30.
    widget->setGeometry(x, windowHeight - y - height, width, height);
    // Widgets added to a window that is already visible stay hidden until shown, as can happen in
    // refresh().
    widget->show();
}

void SettingsController::shiftUp(int points) {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Qt's y grows downwards, so moving up subtracts. Nested widgets move with their parent,
        // and moving them too would shift them twice.
        child->move(child->x(), child->y() - points);
    }
}

double SettingsController::shownWidthFraction() {
    if (DockView* view = host_.sizingDockView()) {
        return view->actualWidthFraction();
    }
    return host_.preferences().defaults().doubleValue(PreferenceKey::dockWidthFraction);
}

// Ties the slider's ends to the widths the dock would have at its smallest and largest icon size.
// These come from the view, so the range is set anew on each update, before the value that is
// placed in it.
void SettingsController::updateWidthSlider() {
    if (DockView* view = host_.sizingDockView()) {
        const double minimum = view->widthFraction(DockLayout::smallestIconSize);
        // Keeps the upper end from falling below the lower; with both equal, the slider rests at
        // its left end.
        iconSlider_->setRange(minimum, std::max(minimum, view->widthFraction(DockLayout::largestIconSize)));
    } else {
        iconSlider_->setRange(slidersWithoutDocksMinimum, slidersWithoutDocksMaximum);
    }
    iconSlider_->setValue(shownWidthFraction());
}

void SettingsController::updateLabels() {
    if (sizeLabel_) {
        const std::optional<int> percent = DockSizing::percentage(shownWidthFraction());
        sizeLabel_->setText(percent ? QStringLiteral("%1%").arg(*percent) : QStringLiteral("–"));
    }
    if (magnifyLabel_) {
        const double magnification = host_.preferences().defaults().doubleValue(PreferenceKey::magnification);
        magnifyLabel_->setText(QString::number(magnification, 'f', 1) + QStringLiteral("×"));
    }
}

// Does nothing unless both sliders exist. The values it sets reach no handler: SettingsSlider
// blocks its signal, and the checkbox is connected to clicked, which setChecked() does not emit.
// Otherwise an update after a preference change would write the preference again.
void SettingsController::updateSizingControls() {
    if (!iconSlider_ || !magnifySlider_) {
        return;
    }
    updateWidthSlider();
    magnifySlider_->setValue(host_.preferences().defaults().doubleValue(PreferenceKey::magnification));
    if (trashAppearanceButton_) {
        trashAppearanceButton_->setChecked(
            host_.preferences().defaults().boolValue(PreferenceKey::alwaysEmptyTrashIcon));
    }
    updateLabels();
}

// The label is then read back through shownWidthFraction(), so with a dock it shows the dock's
// width, not the slider's position.
void SettingsController::changeSize() {
    host_.preferences().setDockWidthFraction(iconSlider_->doubleValue());
    updateLabels();
}

void SettingsController::changeMagnification() {
    DockPreferences& preferences = host_.preferences();
    preferences.defaults().setValue(PreferenceKey::magnification, magnifySlider_->doubleValue());
    // Called after the value is stored, so that a listener reads the new one; it may be unset.
    if (preferences.onChange) {
        preferences.onChange();
    }
    updateLabels();
}

void SettingsController::changeDockAppearance(int index) {
    // A combo box uses -1 for no selection, and a negative index has to be ruled out before the
    // cast to an unsigned size.
    if (index >= 0 && static_cast<std::size_t>(index) < appearances.size()) {
        host_.preferences().setDockAppearance(appearances[static_cast<std::size_t>(index)]);
    }
}

void SettingsController::writeSetting(const QString& key, bool value) {
    DockPreferences& preferences = host_.preferences();
    preferences.defaults().setValue(key, value);
    if (preferences.onChange) {
        preferences.onChange();
    }
}

void SettingsController::toggleAutoHide(bool on) {
    writeSetting(PreferenceKey::autoHide, on);
}

void SettingsController::toggleDisplays(bool on) {
    writeSetting(PreferenceKey::allDisplays, on);
}

void SettingsController::toggleKeepWindowsAbove(bool on) {
    writeSetting(PreferenceKey::keepWindowsAboveDock, on);
}

void SettingsController::toggleTrashAppearance(bool on) {
    writeSetting(PreferenceKey::alwaysEmptyTrashIcon, on);
}

void SettingsController::toggleCalendarIcon(bool on) {
    writeSetting(PreferenceKey::liveCalendarIcon, on);
}

// Checked hands the system Dock back; the setting is written only once the switch worked, and
// without the preference callback, since the docks do not change.
void SettingsController::toggleReplace(bool on) {
    try {
        if (on) {
            host_.restoreSystemDock();
        } else if (!host_.isSystemDockHidden()) {
            // Nothing to do if it is hidden already; the setting below is written all the same.
            host_.hideSystemDock();
        }
    } catch (const Error& error) {
        if (replaceButton_) {
            // The click has already changed the checkbox, so a failure puts it back to the real
            // state. setChecked() emits no clicked, so this method does not run again.
            replaceButton_->setChecked(!host_.isSystemDockHidden());
        }
        presentError(error);
        return;
    }
    // Stores the reverse of the checkbox: unchecked means Pilvo replaces the system Dock.
    host_.preferences().defaults().setValue(PreferenceKey::replaceSystemDock, !on);
}

// No preference is written: the login service holds the state, and buildSwitches() reads it back
// through isEnabled().
void SettingsController::toggleLogin(bool on) {
    LoginItemService* loginItem = host_.loginItem();
    if (loginItem == nullptr) {
        return;
    }
    try {
        if (on) {
            loginItem->registerItem();
        } else {
            loginItem->unregisterItem();
        }
    } catch (const Error& error) {
        if (loginButton_) {
            loginButton_->setChecked(loginItem->isEnabled());
        }
        presentError(error);
    }
}

void SettingsController::presentError(const Error& error) {
    // Without an alert service the error is not shown; the callers have reset their checkbox
    // before this.
    if (AlertService* alerts = host_.alerts()) {
        alerts->run(
            Alert{.style = Alert::Style::warning, .messageText = error.message(), .informativeText = {}});
    }
}

} // namespace pilvo
