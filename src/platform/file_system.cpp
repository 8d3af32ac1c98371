#include "platform/file_system.h"

#include "platform/user_directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>
#include <memory>

namespace pilvo::FileSystem {

namespace {

const QChar separator = QLatin1Char('/');

// The real path of an existing `path` whose parent is already resolved; none when nothing is there
// (a dangling link counts as nothing).
std::optional<QString> realPath(const QString& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        realpath(QFile::encodeName(path).constData(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return QFile::decodeName(resolved.get());
}

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(separator);
    return slash <= 0 ? QString(separator) : path.left(slash);
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

} // namespace

bool exists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool isDirectory(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString displayName(const QString& path) {
    const QString standard = standardPath(path);
    if (standard == separator) {
        return standard;
    }
    return standard.mid(standard.lastIndexOf(separator) + 1);
}

QString standardPath(const QString& path) {
    if (path.isEmpty()) {
        return path;
    }
    const bool absolute = path.startsWith(separator);
    QStringList components;
    for (const QString& component : path.split(separator, Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".")) {
            continue;
        }
        if (component == QLatin1String("..") && !components.isEmpty() && components.last() != component) {
            components.removeLast();
        } else if (component != QLatin1String("..") || !absolute) {
            // Above the root ".." stays at the root; a relative path keeps its leading "..".
            components.append(component);
        }
    }
    const QString joinedComponents = components.join(separator);
    if (absolute) {
        return separator + joinedComponents;
    }
    return joinedComponents.isEmpty() ? QStringLiteral(".") : joinedComponents;
}

QString resolvedStandardPath(const QString& path) {
    if (path.isEmpty()) {
        return path;
    }
    const QString absolute = path.startsWith(separator) ? path : QDir::currentPath() + separator + path;
    // A path that exists in full resolves in one call; the dock resolves every item's path.
    if (const auto real = realPath(absolute)) {
        return *real;
    }
    // One component at a time, so that ".." after a link climbs from the link's target, and the
    // part that does not exist yet is kept as written.
    QString resolved(separator);
    for (const QString& component : absolute.split(separator, Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".")) {
            continue;
        }
        if (component == QLatin1String("..")) {
            resolved = parentOf(resolved);
            continue;
        }
        resolved = joined(resolved, component);
        if (const auto real = realPath(resolved)) {
            resolved = *real;
        }
    }
    return resolved;
}

bool isAtOrBelow(const QString& path, const QString& ancestor) {
    const QString resolvedPath = resolvedStandardPath(path);
    const QString resolvedAncestor = resolvedStandardPath(ancestor);
    return resolvedPath == resolvedAncestor || resolvedPath.startsWith(joined(resolvedAncestor, QString()));
}

QString homeDirectory() {
    return QDir::homePath();
}

QString applicationSupportDirectory() {
    return homeDirectory() + QStringLiteral("/Library/Application Support");
}

// The home itself stands for a folder the desktop turned off.
std::optional<QString> downloadsDirectory() {
    const std::optional<QString> configured = UserDirectories::configured(u"XDG_DOWNLOAD_DIR");
    if (configured && isDirectory(*configured) &&
        standardPath(*configured) != standardPath(homeDirectory())) {
        return standardPath(*configured);
    }
    const QString downloads = homeDirectory() + QStringLiteral("/Downloads");
    return isDirectory(downloads) ? std::optional(downloads) : std::nullopt;
}

} // namespace pilvo::FileSystem
