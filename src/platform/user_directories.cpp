/*
 * Looks up a desktop folder in a file of shell-style assignments, treating it purely as text.
 * configured() reads the file and hands it to parse() with the home folder; parse() picks the
 * lines for the key and quotedValue() decodes what follows the equals sign.
 */
#include "platform/user_directories.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFile>

namespace pilvo::UserDirectories {

namespace {

const QString homeVariable = QStringLiteral("$HOME");

// Tells "$HOME/Music" from "$HOMEWORK", which names another variable.
bool continuesName(QStringView text) {
    return !text.isEmpty() && (text.front().isLetterOrNumber() || text.front() == u'_');
}

// The text between double quotes with its escapes taken literally; "$HOME" only at the start.
std::optional<QString> quotedValue(QStringView text, const QString& home) {
    if (!text.startsWith(u'"')) {
        return std::nullopt;
    }
    text = text.mid(1);
    QString value;
    if (text.startsWith(homeVariable) && !continuesName(text.mid(homeVariable.size()))) {
        value = home;
        text = text.mid(homeVariable.size());
    }
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        // The character after a backslash is taken as it is, so \" does not close the value and \$
        // gives a plain dollar sign.
        if (c == u'\\' && index + 1 < text.size()) {
            value += text[++index];
        } else if (c == u'"') {
            // Only white space may follow the closing quote.
            return text.mid(index + 1).trimmed().isEmpty() ? std::optional(value) : std::nullopt;
        } else if (c == u'$' || c == u'`' || c == u'\\') {
            return std::nullopt;
        } else {
            value += c;
        }
    }
    return std::nullopt; // no closing quote
}

QString configHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as empty text, which is not an absolute path, so it takes the
    // fallback too.
    return QDir::isAbsolutePath(configured) ? configured
                                            : FileSystem::homeDirectory() + QStringLiteral("/.config");
}

} // namespace

std::optional<QString> parse(QStringView contents, QStringView key, const QString& home) {
    std::optional<QString> found;
    for (const QStringView line : contents.split(u'\n')) {
        const QStringView assignment = line.trimmed();
        // The equals sign must follow the key directly, so a longer key with the same beginning
        // does not match.
        if (!assignment.startsWith(key) || !assignment.mid(key.size()).startsWith(u'=')) {
            continue;
        }
        const std::optional<QString> value = quotedValue(assignment.mid(key.size() + 1), home);
        // A later line replaces the result even when it is unusable, so a bad last assignment
        // gives none instead of an earlier folder.
        found = value && value->startsWith(u'/') ? value : std::nullopt;
    }
    return found;
}

std::optional<QString> configured(QStringView key) {
    QFile file(configHome() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parse(QString::fromUtf8(file.readAll()), key, FileSystem::homeDirectory());
}

} // namespace pilvo::UserDirectories
