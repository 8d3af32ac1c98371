#pragma once

#include "app/settings_slider.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace pilvo {

class Error;
class SettingsHost;

/// The settings window "Pilvo Settings": fixed 510 × 710 points, every control laid out in code.
/// Each control writes its setting at once, most followed by the preference-change callback.
/// Made once and reused; closing the window only hides it. Main thread only.
class SettingsController final : public QWidget {
public:
    /// Builds the window's controls from the current settings and centres it on the screen.
    explicit SettingsController(SettingsHost& host);

    /// Rebuilds every control from the current settings (on each opening and when the window
    /// control permission changes).
    void refresh();

    /// Brings the width slider's range and value, the magnification slider, the empty-Trash
    /// checkbox and both value labels up to date (after model and preference changes).
    void updateSizingControls();

    SettingsSlider* iconSlider() const { return iconSlider_; }
    SettingsSlider* magnifySlider() const { return magnifySlider_; }
    QCheckBox* replaceButton() const { return replaceButton_; }
    QLabel* sizeLabel() const { return sizeLabel_; }
    QLabel* magnifyLabel() const { return magnifyLabel_; }
    QCheckBox* trashAppearanceButton() const { return trashAppearanceButton_; }

    static constexpr int windowWidth = 510;
    static constexpr int windowHeight = 710;

private:
    void build();
    void buildSizing();
    void buildSwitches();
    void buildPermissions();
    void buildAppearance();
    void updateLabels();
    void updateWidthSlider();

    // Controls placed by their frame in y-up window coordinates.
    QLabel* label(const QString& text, int x, int y, int width, int height);
    QLabel* note(const QString& text, int x, int y, int width, int height);
    QLabel* valueLabel(int y);
    QCheckBox* checkbox(const QString& text, bool checked, int y, void (SettingsController::*action)(bool));
    void place(QWidget* widget, int x, int y, int width, int height);
    /// Moves every control made so far up by `points`.
    void shiftUp(int points);

    /// Writes a Boolean setting and calls the preference-change callback.
    void writeSetting(const QString& key, bool value);
    void changeSize();
    void changeMagnification();
    void changeDockAppearance(int index);
    void toggleAutoHide(bool on);
    void toggleDisplays(bool on);
    void toggleReplace(bool on);
    void toggleLogin(bool on);
    void toggleKeepWindowsAbove(bool on);
    void toggleTrashAppearance(bool on);
    void toggleCalendarIcon(bool on);
    void presentError(const Error& error);

    /// The first dock's width fraction, or the stored one without docks.
    double shownWidthFraction();

    SettingsHost& host_;
    QPointer<SettingsSlider> iconSlider_;
    QPointer<SettingsSlider> magnifySlider_;
    QPointer<QCheckBox> replaceButton_;
    QPointer<QLabel> sizeLabel_;
    QPointer<QLabel> magnifyLabel_;
    QPointer<QCheckBox> trashAppearanceButton_;
    QPointer<QCheckBox> loginButton_;
};

} // namespace pilvo
