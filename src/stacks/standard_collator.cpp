/*
 * Sets up a Qt collator for file names, replacing the C locale with US English before numeric and
 * case-insensitive comparison are switched on.
 */
#include "stacks/standard_collator.h"

namespace pilvo {

namespace {

QLocale collationLocale(const QLocale& locale) {
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

StandardCollator::StandardCollator(const QLocale& locale) : collator_(collationLocale(locale)) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

} // namespace pilvo
