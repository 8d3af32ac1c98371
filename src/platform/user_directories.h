#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace pilvo::UserDirectories {

/// The folder that `contents`, text in the form of the desktop's "user-dirs.dirs", assigns to
/// `key` (such as "XDG_DOWNLOAD_DIR"): the last line `key="value"`, where the value is an absolute
/// path or "$HOME" followed by one, with backslash escapes. "$HOME" stands for `home`; any other
/// expansion, a relative path or a malformed line gives nothing. The file is read, never run.
std::optional<QString> parse(QStringView contents, QStringView key, const QString& home);

/// The desktop's setting for `key` in "$XDG_CONFIG_HOME/user-dirs.dirs" (an absolute
/// $XDG_CONFIG_HOME, else "$HOME/.config"); none when the file or the key is missing or malformed.
std::optional<QString> configured(QStringView key);

} // namespace pilvo::UserDirectories
