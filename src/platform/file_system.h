#pragma once

#include <QString>
#include <optional>

namespace pilvo::FileSystem {

bool exists(const QString& path);
bool isDirectory(const QString& path);

/// The name the file viewer shows for `path`: its last component.
QString displayName(const QString& path);

/// `path` with its symbolic links resolved and "." and ".." removed; the standardised path when
/// nothing is there to resolve.
QString resolvedStandardPath(const QString& path);

/// `path` with "." and "..", repeated and trailing slashes removed; links are not resolved.
QString standardPath(const QString& path);

/// True when `path` is `ancestor` or lies below it, comparing resolved real paths.
bool isAtOrBelow(const QString& path, const QString& ancestor);

QString homeDirectory();

/// "$HOME/Library/Application Support".
QString applicationSupportDirectory();

/// The user's download folder: the desktop's XDG_DOWNLOAD_DIR when it names a folder other than the
/// home, else "$HOME/Downloads" when the home has one.
std::optional<QString> downloadsDirectory();

} // namespace pilvo::FileSystem
