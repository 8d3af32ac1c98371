#pragma once

#include "platform/image.h"

#include <QCalendar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace pilvo {

/// Today's Calendar icon, drawn again only when the day, calendar, locale, appearance or icon
/// appearance changed; every other request gives the same image object. Main thread only.
class CalendarArtwork {
public:
    /// How dates are read: the calendar system and the time zone whose midnight starts a day.
    struct Calendar {
        QCalendar system;
        QTimeZone timeZone;

        friend bool operator==(const Calendar& a, const Calendar& b) {
            return a.system.name() == b.system.name() && a.timeZone == b.timeZone;
        }
    };

    struct Key {
        /// The start of the requested date's day in `calendar`.
        QDateTime day;
        Calendar calendar;
        /// The locale's name.
        QString locale;
        QString appearance;
        QString iconAppearance;

        friend bool operator==(const Key&, const Key&) = default;
    };

    /// Draws the icon of `date` as read in `calendar`; null when it cannot.
    using Render = std::function<ImageRef(const QDateTime& date, const Calendar& calendar,
                                          const QLocale& locale, const QString& appearance)>;
    /// A text that changes whenever the system's icon style changes.
    using IconAppearance = std::function<QString()>;
    /// The name of the appearance used when a request gives none ("light", "dark"; empty when
    /// there is none).
    using EffectiveAppearance = std::function<QString()>;

    explicit CalendarArtwork(EffectiveAppearance effectiveAppearance,
                             IconAppearance iconAppearance = defaultIconAppearance,
                             Render render = drawnIcon);

    /// The icon for `date`, or null when it cannot be drawn (a failure is kept like an image).
    ImageRef image(const QDateTime& date, const Calendar& calendar, const QLocale& locale,
                   const std::optional<QString>& appearance);

    /// This host has no icon styles of its own: always "default".
    static QString defaultIconAppearance();

    /// The date tile drawn with `drawCalendarIcon`: the weekday's short name and the day of the
    /// month in the locale, dark for the appearance "dark".
    static ImageRef drawnIcon(const QDateTime& date, const Calendar& calendar, const QLocale& locale,
                              const QString& appearance);

    static inline const QString darkAppearance = QStringLiteral("dark");
    static inline const QString lightAppearance = QStringLiteral("light");

private:
    EffectiveAppearance effectiveAppearance_;
    IconAppearance iconAppearance_;
    Render render_;
    std::optional<Key> key_;
    ImageRef cachedImage_;
};

} // namespace pilvo
