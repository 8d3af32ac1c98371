#pragma once

#include <QImage>
#include <QString>

namespace pilvo {

/// The Calendar tile of one day on the normalised 512 × 512 canvas: a rounded square face with the
/// weekday's name in red above the day of the month; a dark face with light figures when `dark`.
QImage drawCalendarIcon(const QString& weekday, const QString& dayOfMonth, bool dark);

} // namespace pilvo
