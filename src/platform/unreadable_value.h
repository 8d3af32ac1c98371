#pragma once

#include "platform/user_defaults.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace pilvo {

/// Keeps a stored value that the program cannot read before it is replaced: copies the value stored
/// under `key` in `defaults` to a key of its own, `key` + ".unreadable-" + the UTC time stamp of
/// `now` to the second (with "-2", "-3", … after it when such a key exists already, so that no
/// earlier copy is ever overwritten), and logs one line that says where it is. Returns that key;
/// none when nothing is stored under `key`, or when the copy cannot be written (also logged).
std::optional<QString> keepUnreadableValue(UserDefaults& defaults, const QString& key, const QDateTime& now);

} // namespace pilvo
