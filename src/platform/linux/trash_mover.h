#pragma once

#include <QString>

namespace pilvo {

/// Moves files to the Trash of their own file system by renaming them, never by copying, and
/// never replacing what the Trash holds: a name taken there gets a number ("Report 2.txt").
namespace TrashMover {

/// Moves the item at `path` into its Trash folder; answers its new path. Throws `Error`.
QString moveToTrash(const QString& path);

/// The name tried in the `attempt`th place (1 is the name itself).
QString candidateName(const QString& name, bool isFolder, int attempt);

} // namespace TrashMover

} // namespace pilvo
