#pragma once

#include <QSlider>

namespace pilvo {

/// A horizontal slider over a range of doubles in `steps` equal steps; values set from code do
/// not emit `valueChanged`, so only the user's moves reach the handler.
class SettingsSlider final : public QSlider {
public:
    explicit SettingsSlider(QWidget* parent);

    void setRange(double minimum, double maximum);
    void setValue(double value);

    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    /// The value of the slider's position.
    double doubleValue() const;

    static constexpr int steps = 1000;
    /// One arrow key moves the slider a hundredth of its range, Page Up and Down a tenth.
    static constexpr int arrowStep = steps / 100;
    static constexpr int pageStep = steps / 10;

private:
    double minimum_ = 0;
    double maximum_ = 1;
};

} // namespace pilvo
