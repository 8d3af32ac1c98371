/*
 * Maps a range of doubles onto QSlider's whole-number positions 0 to 1000. setRange() changes only
 * the mapping, so callers set the value again after it.
 */
#include "app/settings_slider.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace pilvo {

SettingsSlider::SettingsSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    QSlider::setRange(0, steps);
    setSingleStep(arrowStep);
    setPageStep(pageStep);
    setTracking(true);
}

void SettingsSlider::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
}

void SettingsSlider::setValue(double value) {
    const double span = maximum_ - minimum_;
    // An empty range or a non-finite value gives the left end; 1.6 in 1.0 to 2.2 gives position
    // 500.
    const double position = span > 0 && std::isfinite(value) ? (value - minimum_) / span * steps : 0;
    const QSignalBlocker blocker(this);
    QSlider::setValue(static_cast<int>(std::lround(std::clamp(position, 0.0, double(steps)))));
}

double SettingsSlider::doubleValue() const {
    return minimum_ + (maximum_ - minimum_) * value() / steps;
}

} // namespace pilvo
