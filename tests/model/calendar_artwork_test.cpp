/*
 * Checks when CalendarArtwork draws anew and what the drawing looks like. RecordedArtwork replaces
 * the drawing with a function that logs each call and returns a placeholder image, so the tests
 * count drawings and compare image objects to see whether a result was reused. The last test calls
 * the real drawing and compares pixels.
 */
#include "model/calendar_artwork.h"
#include "model/calendar_icon.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
const QTimeZone utc = QTimeZone::utc();

QDateTime utcTime(int day, int hour, int minute, int second) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), utc);
}

// The artwork with a drawing that records what it was asked for.
struct RecordedArtwork {
    // The lambdas read the fields through this at each call, so a test can change the appearance,
    // icon style, size or failure between two requests. They stay bound to this object, which must
    // therefore not be copied or moved.
    CalendarArtwork artwork{[this] { return effectiveAppearance; }, [this] { return iconAppearance; },
                            [this](const QDateTime& date, const CalendarArtwork::Calendar&, const QLocale&,
                                   const QString& appearance) -> ImageRef {
                                rendered.push_back({date, appearance});
                                if (failing) {
                                    return nullptr;
                                }
                                // The pixels are left unset: only the size and the identity of the
                                // object are looked at.
                                return makeImageRef(QImage(renderSide, renderSide, QImage::Format_ARGB32));
                            }};

    ImageRef image(const QDateTime& date, const QTimeZone& zone = utc, const QLocale& locale = QLocale::c(),
                   const std::optional<QString>& appearance = std::nullopt) {
        return artwork.image(date, {QCalendar(), zone}, locale, appearance);
    }

    struct Render {
        QDateTime date;
        QString appearance;
    };

    QString effectiveAppearance = CalendarArtwork::lightAppearance;
    QString iconAppearance = QStringLiteral("default");
    bool failing = false;
    int renderSide = 512;
    std::vector<Render> rendered;
};

class CalendarArtworkTest : public ::testing::Test, protected RecordedArtwork {};

TEST_F(CalendarArtworkTest, OneDrawingPerDayInTheCalendarsTimeZone) {
    // Tokyo is nine hours ahead of UTC. In the third row 23:59:59 and 00:00:01 UTC are 08:59:59
    // and 09:00:01 on 6 March there: one day, one drawing. In the fourth, 14:59:59 and 15:00:01
    // UTC are 23:59:59 on the 5th and 00:00:01 on the 6th, so two.
    const struct {
        const char* name;
        QTimeZone zone;
        QDateTime first;
        QDateTime second;
        std::size_t renders;
    } cases[] = {
        {"two requests on one day share one drawing", utc, utcTime(5, 9, 0, 0), utcTime(5, 18, 30, 0), 1},
        {"23:59:59 and 00:00:01 are two days", utc, utcTime(5, 23, 59, 59), utcTime(6, 0, 0, 1), 2},
        {"UTC's midnight is no midnight in Tokyo", tokyo, utcTime(5, 23, 59, 59), utcTime(6, 0, 0, 1), 1},
        {"Tokyo's midnight is 15:00 UTC", tokyo, utcTime(5, 14, 59, 59), utcTime(5, 15, 0, 1), 2},
    };
    for (const auto& c : cases) {
        RecordedArtwork fresh;
        const ImageRef first = fresh.image(c.first, c.zone);
        const ImageRef second = fresh.image(c.second, c.zone);
        EXPECT_EQ(fresh.rendered.size(), c.renders) << c.name;
        EXPECT_EQ(first == second, c.renders == 1) << c.name << ": the same object while the day lasts";
        EXPECT_EQ(fresh.rendered.back().date, c.renders == 1 ? c.first : c.second)
            << c.name << ": drawn for the requested time, not the start of the day";
    }
}

TEST_F(CalendarArtworkTest, AChangeOfLocaleAppearanceOrIconStyleDrawsAgain) {
    // Each later request changes one input and leaves the rest, so a new entry in rendered can be
    // traced to that input.
    const QDateTime now = utcTime(5, 12, 0, 0);
    const ImageRef first = image(now);
    ASSERT_EQ(image(now), first);

    image(now, utc, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(rendered.size(), 2U) << "locale";
    effectiveAppearance = CalendarArtwork::darkAppearance;
    image(now, utc, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(rendered.back().appearance, CalendarArtwork::darkAppearance) << "the application's appearance";
    EXPECT_EQ(rendered.size(), 3U);
    // Light was already drawn for this locale, two drawings back, and is expected to be drawn
    // again all the same.
    image(now, utc, QLocale(QLocale::German, QLocale::Germany), CalendarArtwork::lightAppearance);
    EXPECT_EQ(rendered.back().appearance, CalendarArtwork::lightAppearance) << "a given name wins";
    EXPECT_EQ(rendered.size(), 4U);
    iconAppearance = QStringLiteral("tinted");
    image(now, utc, QLocale(QLocale::German, QLocale::Germany), CalendarArtwork::lightAppearance);
    EXPECT_EQ(rendered.size(), 5U) << "icon style";
    image(now, tokyo, QLocale(QLocale::German, QLocale::Germany), CalendarArtwork::lightAppearance);
    EXPECT_EQ(rendered.size(), 6U) << "another calendar";
}

TEST_F(CalendarArtworkTest, AFailedDrawingIsKeptForItsKey) {
    failing = true;
    EXPECT_EQ(image(utcTime(5, 12, 0, 0)), nullptr);
    // The null result counts as the answer for the day, so another hour asks for nothing new. The
    // next day has another key, which gives the drawing a new chance.
    EXPECT_EQ(image(utcTime(5, 13, 0, 0)), nullptr);
    EXPECT_EQ(rendered.size(), 1U) << "not asked again the same day";
    failing = false;
    EXPECT_NE(image(utcTime(6, 0, 0, 0)), nullptr);
}

TEST_F(CalendarArtworkTest, TheImageIsAlways512PixelsSquare) {
    // The drawing returns 128 pixels here, so a result of 512 can only come from scaling
    // afterwards.
    renderSide = 128;
    EXPECT_EQ(image(utcTime(5, 12, 0, 0))->size(), QSize(512, 512));
}

TEST(CalendarIconTest, DrawsTheDateInTheLocaleAndAppearance) {
    const QDateTime date(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
    const CalendarArtwork::Calendar calendar{QCalendar(), QTimeZone::utc()};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QImage light =
        *CalendarArtwork::drawnIcon(date, calendar, english, CalendarArtwork::lightAppearance);
    EXPECT_EQ(light.size(), QSize(512, 512));
    EXPECT_EQ(light.pixelColor(0, 0).alpha(), 0) << "the corners stay clear, as on other icons";
    EXPECT_NE(light, *CalendarArtwork::drawnIcon(date, calendar, english, CalendarArtwork::darkAppearance));
    EXPECT_NE(light, *CalendarArtwork::drawnIcon(date.addDays(1), calendar, english,
                                                 CalendarArtwork::lightAppearance));
    EXPECT_NE(light, *CalendarArtwork::drawnIcon(date, calendar, QLocale(QLocale::German, QLocale::Germany),
                                                 CalendarArtwork::lightAppearance))
        << "another weekday name";
    // 5 March 2026 is a Thursday. The match ties the path through date and locale to the plain
    // drawing function, given the short English weekday, the day without a leading zero and false
    // for the light look.
    EXPECT_EQ(light, drawCalendarIcon(QStringLiteral("Thu"), QStringLiteral("5"), false));
}

} // namespace
} // namespace pilvo
