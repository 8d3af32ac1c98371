/*
 * Reads a ".thumbnailer" file into a program and its argument templates, and fills in those
 * templates for each run. The order of the steps matters: escapes are resolved over the whole
 * value, the command is then split into words, and field codes are replaced last, inside the
 * finished words. A path with spaces or quotes therefore stays one argument.
 */
#include "platform/linux/thumbnailer_entry.h"

#include <QFile>
#include <QStandardPaths>

namespace pilvo {

namespace {

const QString entryGroup = QStringLiteral("[Thumbnailer Entry]");

// The key's value with the escapes of desktop entry values resolved.
QString unescapedValue(const QString& value) {
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result += QLatin1Char(' ');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case '\\':
            result += QLatin1Char('\\');
            break;
        default:
            // Other escapes belong to the command's own quoting.
            result += c;
            result += next;
        }
    }
    return result;
}

// Splits at unquoted spaces; inside double quotes a backslash escapes the next character.
QStringList splitCommand(const QString& command) {
    // Quotes may open and close inside a word, so `a"b c"d` gives the one word `ab cd`, and `"my
    // tool" -s %s` gives three words.
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < command.size()) {
                word += command[++i];
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Set by the quote itself, so that an empty pair of quotes still yields an empty
            // argument.
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to end it; a quote left open ends with the text.
    if (inWord) {
        words.append(word);
    }
    return words;
}

// Gives an empty string when the program is not found, which `read` takes as a reason to reject
// the entry.
QString program(const QString& name) {
    if (name.contains(QLatin1Char('/'))) {
        return QFile::exists(name) ? name : QString();
    }
    return QStandardPaths::findExecutable(name);
}

} // namespace

std::optional<ThumbnailerEntry> ThumbnailerEntry::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    bool inGroup = false;
    QString tryExec;
    QString exec;
    ThumbnailerEntry entry;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches reading on or off, so equal keys in other groups are not
            // picked up.
            inGroup = line == entryGroup;
            continue;
        }
        // Only the first equals sign separates key from value, so "Exec=tool --size=%s" keeps
        // "tool --size=%s" whole.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0 || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = unescapedValue(line.mid(equals + 1).trimmed());
        if (key == QStringLiteral("TryExec")) {
            tryExec = value;
        } else if (key == QStringLiteral("Exec")) {
            exec = value;
        } else if (key == QStringLiteral("MimeType")) {
            // The list often ends in a semicolon: "image/png;image/jpeg;" gives two types, without
            // an empty third.
            entry.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
    }
    QStringList words = splitCommand(exec);
    // The check for an empty command has to come before `takeFirst` below, which needs at least
    // one word. TryExec counts only when the file gives it.
    if (words.isEmpty() || entry.mimeTypes.isEmpty() || (!tryExec.isEmpty() && program(tryExec).isEmpty())) {
        return std::nullopt;
    }
    // Takes the program off the list, so that the words left over are exactly its arguments.
    entry.executable = program(words.takeFirst());
    if (entry.executable.isEmpty()) {
        return std::nullopt;
    }
    entry.argumentTemplates = words;
    return entry;
}

QStringList ThumbnailerEntry::arguments(const QString& uri, const QString& input, const QString& output,
                                        int size) const {
    QStringList result;
    for (const QString& word : argumentTemplates) {
        QString argument;
        // One pass from left to right that never looks again at inserted text, so a percent sign
        // in a path stays as it is. With a size of 256, "--size=%s" becomes "--size=256", and
        // "%%u" becomes "%u" rather than the URI.
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone percent sign at the end of a word is kept.
            if (word[i] != QLatin1Char('%') || i + 1 == word.size()) {
                argument += word[i];
                continue;
            }
            switch (word[++i].unicode()) {
            case 'u':
                argument += uri;
                break;
            case 'i':
                argument += input;
                break;
            case 'o':
                argument += output;
                break;
            case 's':
                argument += QString::number(size);
                break;
            case '%':
                argument += QLatin1Char('%');
                break;
            default:
                break;
            }
        }
        result.append(argument);
    }
    return result;
}

} // namespace pilvo
