#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace pilvo {

/// One item of a folder, as the stack views and the thumbnail cache are given it. Immutable once
/// built; readers get copies.
struct StackEntry {
    /// The item's path, as the folder listing gives it.
    QString url;
    /// The item's display name; its last path component when none is known.
    QString title;
    /// A directory, packages included.
    bool isDirectory = false;
    bool isPackage = false;
    std::optional<QDateTime> dateAdded;
    std::optional<QDateTime> modificationDate;
    std::optional<QDateTime> creationDate;
    /// The type's description; "Folder" for a directory without one, else the name's extension in
    /// upper case (empty without one).
    QString kind;

    /// The entry's identity.
    const QString& id() const { return url; }

    friend bool operator==(const StackEntry&, const StackEntry&) = default;
};

} // namespace pilvo
