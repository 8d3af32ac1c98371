/*
 * Turns an application's raw badge text into what the dock shows, in two steps: `label` cleans and
 * caps it, then `display` shortens the result to fit the badge. Both measure text through
 * `graphemeOffset`, whose -1 means that the text has fewer characters than asked for.
 */
#include "model/dock_badge.h"

#include <QTextBoundaryFinder>

namespace pilvo::DockBadge {

namespace {

constexpr qint64 largestShownNumber = 999;
constexpr int shortTextLimit = 5;
constexpr int shortenedLength = 3;

// Counted in grapheme clusters, not code units: a badge never cuts an emoji or an accent in two.
// The offset just after the first `count` user-perceived characters, or -1 when there are fewer.
qsizetype graphemeOffset(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int passed = 0; passed < count; ++passed) {
        if (finder.toNextBoundary() < 0) {
            return -1;
        }
    }
    return finder.position();
}

bool isLongerThan(const QString& text, int count) {
    const qsizetype offset = graphemeOffset(text, count);
    // A text of exactly `count` characters gives an offset equal to its size, so "beta" is not
    // longer than 4.
    return offset >= 0 && offset < text.size();
}

QString graphemePrefix(const QString& text, int count) {
    // For a text that is too short the offset is -1, and `left` then returns the whole text.
    return text.left(graphemeOffset(text, count));
}

bool isSignedDecimal(const QString& text) {
    const qsizetype digitsStart = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (digitsStart == text.size()) {
        return false;
    }
    for (qsizetype index = digitsStart; index < text.size(); ++index) {
        if (text[index] < u'0' || text[index] > u'9') {
            return false;
        }
    }
    return true;
}

bool isLargeNumber(const QString& text) {
    if (!isSignedDecimal(text)) {
        return false;
    }
    bool fits = false;
    const qint64 number = text.toLongLong(&fits, 10);
    // A number too large for 64 bits does not count as large here; `display` shortens twenty nines
    // to "999…", not "999+".
    return fits && number > largestShownNumber;
}

} // namespace

std::optional<QString> label(const std::optional<QString>& raw) {
    if (!raw) {
        return std::nullopt;
    }
    const QString trimmed = raw->trimmed();
    if (trimmed.isEmpty() || trimmed == u"0") {
        return std::nullopt;
    }
    return isLongerThan(trimmed, maximumLabelLength) ? graphemePrefix(trimmed, maximumLabelLength) : trimmed;
}

QString display(const QString& badge) {
    if (isLargeNumber(badge)) {
        return QStringLiteral("999+");
    }
    // "beta" has four characters and stays; "hello" has five and becomes "hel…".
    if (!isLongerThan(badge, shortTextLimit - 1)) {
        return badge;
    }
    return graphemePrefix(badge, shortenedLength) + QChar(0x2026);
}

} // namespace pilvo::DockBadge
