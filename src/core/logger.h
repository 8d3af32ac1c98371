#pragma once

#include <QString>

namespace pilvo {

/// One line per message on standard error: subsystem, category, level and text.
class Logger {
public:
    enum class Level { debug, info, error };

    Logger(QString subsystem, QString category);

    void debug(const QString& message) const { write(Level::debug, message); }
    void info(const QString& message) const { write(Level::info, message); }
    void error(const QString& message) const { write(Level::error, message); }

    void write(Level level, const QString& message) const;

    const QString& subsystem() const { return subsystem_; }
    const QString& category() const { return category_; }

private:
    QString subsystem_;
    QString category_;
};

/// The plain system log: standard error and syslog.
void systemLog(const QString& message);

/// The subsystem every log line of the program uses unless a component says otherwise.
inline const QString programSubsystem = QStringLiteral("com.quorvalen.Pilvo");

} // namespace pilvo
