#pragma once

#include <QString>
#include <vector>

namespace pilvo {

/// Deletes folder trees without ever following a symbolic link or entering another mount: a link
/// is removed as a link, and a folder on another file system (or the root of any mount) is left
/// untouched and reported.
namespace TreeRemoval {

/// One entry that could not be deleted.
struct Failure {
    /// The entry's path relative to where the removal started.
    QString path;
    int error = 0;

    /// "path (reason)".
    QString description() const;
};

/// Removes every entry inside the folder open as `directory`; the folder itself stays. Failures
/// are appended to `failures` with paths below `prefix`.
void removeContents(int directory, const QString& prefix, std::vector<Failure>& failures);

/// Removes the entry `name` of the folder open as `parent`, a folder with everything inside it,
/// staying on the file system of `parent`.
void removeEntry(int parent, const QString& name, std::vector<Failure>& failures);

/// Failures joined for a message: "a (reason), b (reason)".
QString describe(const std::vector<Failure>& failures);

} // namespace TreeRemoval

} // namespace pilvo
