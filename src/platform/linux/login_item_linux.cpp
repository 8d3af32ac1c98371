/*
 * Starts the program at login through a desktop entry in the user's autostart folder. Registering
 * writes the whole entry, unregistering deletes it, and the enabled state is read back from the
 * file each time, so changes made by desktop tools count. The path of the executable passes
 * through several layers of escaping on its way into the Exec line. Failed writes and removals are
 * thrown as Error.
 */
#include "platform/linux/login_item_linux.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace pilvo {

namespace {

const QString entryGroup = QStringLiteral("[Desktop Entry]");

// Inside a quoted argument these four must be escaped with a backslash.
QString quoteArgument(const QString& argument) {
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// The escapes of a string value, which a reader undoes before it splits the arguments.
QString escapeValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Only the exact lower-case word counts. With isFalse being a separate test, any other value is
// neither true nor false and leaves the item enabled.
bool isTrue(const QString& value) {
    return value.trimmed() == QLatin1String("true");
}

bool isFalse(const QString& value) {
    return value.trimmed() == QLatin1String("false");
}

} // namespace

// entryPath_ is built from the member folder_, as the parameter has been moved from by then;
// folder_ must therefore stay declared before it.
AutostartLoginItem::AutostartLoginItem(QString autostartFolder, QString executablePath)
    : folder_(std::move(autostartFolder)), entryPath_(folder_ + QLatin1Char('/') + QLatin1String(entryName)),
      executablePath_(std::move(executablePath)) {}

QString AutostartLoginItem::autostartFolder(const QString& home) {
    return home + QStringLiteral("/.config/autostart");
}

// The order matters, as a reader undoes the layers in reverse: value escapes first, then quoting
// and field codes. The path /opt/a$b becomes "/opt/a\$b" when quoted and "/opt/a\\$b" as a value;
// /opt/50% becomes "/opt/50%%".
QString AutostartLoginItem::execValue(const QString& executablePath) {
    QString command = quoteArgument(executablePath);
    // A percent sign starts a field code everywhere in the line, quoted or not.
    command.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return escapeValue(command);
}

// An entry that can be opened counts as enabled unless one of two keys in its main group says
// otherwise; a missing or unreadable file counts as disabled.
bool AutostartLoginItem::isEnabled() const {
    QFile file(entryPath_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream stream(&file);
    bool inEntry = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every group header sets this anew, so keys in other groups, such as those of
            // additional actions, are ignored.
            inEntry = line == entryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        if ((key == QLatin1String("Hidden") && isTrue(value)) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && isFalse(value))) {
            return false;
        }
    }
    return true;
}

void AutostartLoginItem::registerItem() {
    if (!QDir().mkpath(folder_)) {
        throw Error(QStringLiteral("Could not make the folder %1 for the login item.").arg(folder_));
    }
    // QSaveFile writes to a temporary file and replaces the entry in commit(), so a failure leaves
    // an earlier entry as it was. Replacing it whole also drops a Hidden=true set there before.
    QSaveFile file(entryPath_);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(
            QStringLiteral("Could not write the login item %1: %2").arg(entryPath_, file.errorString()));
    }
    const QString entry = entryGroup +
                          QStringLiteral("\n"
                                         "Type=Application\n"
                                         "Name=Pilvo\n"
                                         "Comment=Starts Pilvo when you log in\n"
                                         "Exec=") +
                          execValue(executablePath_) +
                          QStringLiteral("\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n");
    file.write(entry.toUtf8());
    // A failed write makes commit() fail too, which is why the result of write() is not tested.
    if (!file.commit()) {
        throw Error(
            QStringLiteral("Could not write the login item %1: %2").arg(entryPath_, file.errorString()));
    }
}

void AutostartLoginItem::unregisterItem() {
    QFile file(entryPath_);
    // Nothing to remove counts as success, so unregistering twice is fine.
    if (!file.exists() || file.remove()) {
        return;
    }
    throw Error(QStringLiteral("Could not remove the login item %1: %2").arg(entryPath_, file.errorString()));
}

} // namespace pilvo
