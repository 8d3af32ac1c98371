/*
 * Formats log messages and sends each through `writeLine`, which all loggers and `systemLog`
 * share; `systemLog` also passes its text to syslog.
 */
#include "core/logger.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

namespace pilvo {

namespace {

const char* levelName(Logger::Level level) {
    switch (level) {
    case Logger::Level::debug:
        return "debug";
    case Logger::Level::info:
        return "info";
    case Logger::Level::error:
        return "error";
    }
    return "info";
}

void writeLine(const QByteArray& line) {
    static std::mutex mutex;
    // Held over write and flush, so lines from different threads do not mix.
    const std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

Logger::Logger(QString subsystem, QString category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::write(Level level, const QString& message) const {
    // The four texts go into one `arg` call, which fills them in together: a "%1" inside a message
    // stays as it is.
    const QString line = QStringLiteral("pilvo[%1] %2 [%3] %4: %5\n")
                             .arg(getpid())
                             .arg(subsystem_, category_, QString::fromLatin1(levelName(level)), message);
    writeLine(line.toUtf8());
}

void systemLog(const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    writeLine(QByteArrayLiteral("pilvo[") + QByteArray::number(getpid()) + QByteArrayLiteral("] ") + utf8 +
              '\n');
    // The fixed "%s" format keeps percent signs in the message from being read as conversions.
    syslog(LOG_USER | LOG_NOTICE, "%s", utf8.constData());
}

} // namespace pilvo
