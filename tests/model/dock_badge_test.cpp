/*
 * Checks the two text steps of a badge: cleaning the raw text into an optional label, and
 * shortening a label to what fits on the badge. Cleaning trims white space, turns an empty text or
 * a lone zero into nothing and keeps at most 64 characters. Shortening caps large numbers at
 * "999+" and cuts other long text to three characters and an ellipsis. Both count characters as a
 * reader sees them, not code units, and each step is tested by itself from a table of rows.
 */
#include "model/dock_badge.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

// Row names become part of the test names, so they must be unique in their table and hold only
// letters, digits and underscores.
const auto rowName = [](const auto& row) { return std::string(row.param.name); };

const QString thumbsUp = QStringLiteral("\U0001F44D\U0001F3FD"); // one character, four code units

struct LabelCase {
    const char* name;
    // None stands for no text at all, which is a separate input from an empty string though both
    // give nothing.
    std::optional<QString> raw;
    std::optional<QString> expected;

    friend void PrintTo(const LabelCase& row, std::ostream* out) { *out << row.name; }
};

class DockBadgeLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(DockBadgeLabel, CleansTheRawText) {
    EXPECT_EQ(DockBadge::label(GetParam().raw), GetParam().expected);
}

// Trimming comes before the test for zero, so " \t0\r\n" gives nothing, while "00" stays because
// the text is compared and not its numeric value. The limit of 64 counts whole characters: 70
// thumbs are 280 code units and keep 64 thumbs, or 256 units. An accented letter written as two
// code units counts once, so 65 of them lose just the last. A cut at 64 code units would leave 32
// letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DockBadgeLabel,
    testing::Values(
        LabelCase{"nothing_stays_nothing", std::nullopt, std::nullopt},
        LabelCase{"digit_with_spaces_and_line_break_is_trimmed", QStringLiteral("  3 \n"),
                  QStringLiteral("3")},
        LabelCase{"unicode_spaces_and_separators_are_trimmed", QStringLiteral("\u00A0new\u2028"),
                  QStringLiteral("new")},
        LabelCase{"zero_gives_nothing", QStringLiteral("0"), std::nullopt},
        LabelCase{"zero_with_spaces_gives_nothing", QStringLiteral(" \t0\r\n"), std::nullopt},
        LabelCase{"double_zero_stays", QStringLiteral("00"), QStringLiteral("00")},
        LabelCase{"empty_gives_nothing", QString(), std::nullopt},
        LabelCase{"white_space_only_gives_nothing", QStringLiteral(" \n "), std::nullopt},
        LabelCase{"seventy_characters_keep_the_first_64", QStringLiteral("ab").repeated(35),
                  QStringLiteral("ab").repeated(32)},
        LabelCase{"exactly_64_characters_stay", QStringLiteral("x").repeated(64),
                  QStringLiteral("x").repeated(64)},
        LabelCase{"length_counts_user_perceived_characters", thumbsUp.repeated(70), thumbsUp.repeated(64)},
        LabelCase{"combining_accents_stay_with_their_letter", QStringLiteral("e\u0301").repeated(65),
                  QStringLiteral("e\u0301").repeated(64)}),
    rowName);

struct DisplayCase {
    const char* name;
    QString badge;
    // The longest result is four characters, as in "999+" or three characters with the ellipsis.
    QString expected;

    friend void PrintTo(const DisplayCase& row, std::ostream* out) { *out << row.name; }
};

class DockBadgeDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(DockBadgeDisplay, ShortensForTheBadge) {
    EXPECT_EQ(DockBadge::display(GetParam().badge), GetParam().expected);
}

const QString ellipsis = QStringLiteral("\u2026");

// A text that reads as a signed 64-bit number above 999 becomes "999+", with or without a plus
// sign. 9223372036854775807 is the largest such number; one more no longer fits, so it is cut like
// a word to "922…". Negative numbers, grouped digits and full-width digits are cut the same way.
// Four characters still fit, so "mail" stays and "hello" becomes "hel…". Five thumbs are 20 code
// units and keep three whole ones, 12 units, before the ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Cases, DockBadgeDisplay,
    testing::Values(
        DisplayCase{"single_digit_stays", QStringLiteral("7"), QStringLiteral("7")},
        DisplayCase{"largest_shown_number_stays", QStringLiteral("999"), QStringLiteral("999")},
        DisplayCase{"thousand_is_capped", QStringLiteral("1000"), QStringLiteral("999+")},
        DisplayCase{"thousand_with_plus_sign_is_capped", QStringLiteral("+1000"), QStringLiteral("999+")},
        DisplayCase{"largest_signed_64_bit_number_is_capped", QStringLiteral("9223372036854775807"),
                    QStringLiteral("999+")},
        DisplayCase{"negative_number_is_shortened_not_capped", QStringLiteral("-5000"),
                    QStringLiteral("-50") + ellipsis},
        DisplayCase{"number_beyond_64_bits_is_shortened", QStringLiteral("9223372036854775808"),
                    QStringLiteral("922") + ellipsis},
        DisplayCase{"non_ascii_digits_are_not_a_number", QStringLiteral("\uFF11\uFF10\uFF10\uFF10\uFF10"),
                    QStringLiteral("\uFF11\uFF10\uFF10") + ellipsis},
        DisplayCase{"grouped_digits_are_not_a_number", QStringLiteral("1,000"),
                    QStringLiteral("1,0") + ellipsis},
        DisplayCase{"sign_alone_stays", QStringLiteral("+"), QStringLiteral("+")},
        DisplayCase{"three_letter_word_stays", QStringLiteral("new"), QStringLiteral("new")},
        DisplayCase{"four_letter_word_stays", QStringLiteral("mail"), QStringLiteral("mail")},
        DisplayCase{"five_letter_word_is_shortened", QStringLiteral("hello"),
                    QStringLiteral("hel") + ellipsis},
        DisplayCase{"four_wide_characters_stay", thumbsUp.repeated(4), thumbsUp.repeated(4)},
        DisplayCase{"five_wide_characters_keep_three_whole", thumbsUp.repeated(5),
                    thumbsUp.repeated(3) + ellipsis}),
    rowName);

} // namespace
} // namespace pilvo
