/*
 * Recognises the two recovery invocations by exact argument count and flag; everything else,
 * including a bad process id, falls through to the default mode.
 */
#include "system_dock/command_line_mode.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace pilvo {

namespace {

bool isASCIIDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<pid_t> processIdentifier(const QString& text) {
    // The sign is set aside only for the digit check, so "+-5", " 5" and a lone "-" are refused,
    // while "-12" passes and gives -12.
    const QStringView digits =
        text.startsWith(u'+') || text.startsWith(u'-') ? QStringView(text).mid(1) : QStringView(text);
    if (!isASCIIDigits(digits)) {
        return std::nullopt;
    }
    bool fits = false;
    const qlonglong value = QStringView(text).toLongLong(&fits);
    // 2147483648 fits 64 bits but is one above the 32-bit maximum, so it gives none.
    if (!fits || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<pid_t>(value);
}

} // namespace

CommandLineMode CommandLineMode::parse(const QStringList& arguments) {
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--restore-system-dock")) {
        return {Kind::restore, 0, {}};
    }
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--dock-watchdog")) {
        if (const std::optional<pid_t> pid = processIdentifier(arguments[2])) {
            return {Kind::watchdog, *pid, arguments[3]};
        }
    }
    return {};
}

} // namespace pilvo
