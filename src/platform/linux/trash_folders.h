#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace pilvo {

/// Where the user's trashed files live: "$HOME/.Trash" for the home's file system and
/// "<mount>/.Trashes/<uid>" for other mounts.
namespace TrashFolders {

/// The user's own Trash folder, which may not exist yet.
QString home();

/// The Trash folders that exist now: the home's and those of mounted volumes.
QStringList existing();

/// The Trash folder for the file at `path` (a link counts as itself), made when missing: the
/// volume's folders are made owner-only. Throws `Error` when it cannot be made, or when what is
/// there is not a folder of this user.
QString forItem(const QString& path);

} // namespace TrashFolders

} // namespace pilvo
