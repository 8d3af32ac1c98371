/*
 * Keeps the last calendar icon together with the key of everything it depends on. A request builds
 * its key first and renders only if that differs from the stored one; the result is brought to the
 * dock canvas size before it is kept. There is a single slot, so alternating between two locales
 * renders each time.
 */
#include "model/calendar_artwork.h"

#include "model/calendar_icon.h"
#include "model/dock_artwork.h"

namespace pilvo {

CalendarArtwork::CalendarArtwork(EffectiveAppearance effectiveAppearance, IconAppearance iconAppearance,
                                 Render render)
    : effectiveAppearance_(std::move(effectiveAppearance)), iconAppearance_(std::move(iconAppearance)),
      render_(std::move(render)) {}

QString CalendarArtwork::defaultIconAppearance() {
    return QStringLiteral("default");
}

ImageRef CalendarArtwork::image(const QDateTime& date, const Calendar& calendar, const QLocale& locale,
                                const std::optional<QString>& appearance) {
    // The date is reduced to the start of its day in the calendar's time zone, so 09:00 and 17:00
    // there share a key.
    Key key{
        date.toTimeZone(calendar.timeZone).date().startOfDay(calendar.timeZone),
        calendar,
        locale.name(),
        appearance.value_or(effectiveAppearance_ ? effectiveAppearance_() : QString()),
        iconAppearance_(),
    };
    // An unset key_ equals no key, so the first request always renders.
    if (key_ == key) {
        return cachedImage_;
    }
    ImageRef image = render_(date, calendar, locale, key.appearance);
    const QSize canvas(DockArtwork::canvasSide, DockArtwork::canvasSide);
    if (image && image->size() != canvas) {
        image = makeImageRef(image->scaled(canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // Stored for a null image as well, so a failed rendering is not repeated until the key
    // changes.
    key_ = std::move(key);
    cachedImage_ = image;
    return image;
}

ImageRef CalendarArtwork::drawnIcon(const QDateTime& date, const Calendar& calendar, const QLocale& locale,
                                    const QString& appearance) {
    // The time zone decides the day: 23:30 UTC is already the next day at UTC+2.
    const QDate day = date.toTimeZone(calendar.timeZone).date();
    QImage icon = drawCalendarIcon(locale.dayName(day.dayOfWeek(), QLocale::ShortFormat),
                                   locale.toString(day.day(calendar.system)), appearance == darkAppearance);
    return icon.isNull() ? nullptr : makeImageRef(std::move(icon));
}

} // namespace pilvo
