#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pilvo {

/// What the file system tells about one item of a folder.
struct DirectoryItemAttributes {
    bool isDirectory = false;
    /// A directory the file viewer shows as one document (an application bundle).
    bool isPackage = false;
    std::optional<QDateTime> dateAdded;
    std::optional<QDateTime> modificationDate;
    std::optional<QDateTime> creationDate;
    /// The type's description in the user's language; none when the type is unknown.
    std::optional<QString> typeDescription;

    friend bool operator==(const DirectoryItemAttributes&, const DirectoryItemAttributes&) = default;
};

/// One item of a folder.
struct DirectoryItem {
    /// The folder's path joined with the item's name.
    QString path;
    QString name;
    /// None when the item's attributes could not be read; the item is still listed.
    std::optional<DirectoryItemAttributes> attributes;
};

/// Lists folders. Safe to call from any thread.
class DirectoryReader {
public:
    virtual ~DirectoryReader() = default;

    /// The items of the folder at `path`, not recursing, hidden items left out, in the file
    /// system's order. Throws `Error::posix` when the folder cannot be listed: it is missing, is no
    /// folder, or may not be read. A symbolic link is described as what it points to. The base
    /// lists nothing: it logs that listing is not supported and throws.
    virtual std::vector<DirectoryItem> list(const QString& path);
};

} // namespace pilvo
