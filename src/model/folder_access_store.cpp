/*
 * Keeps a map from standardised folder paths to bookmarks and turns it into leases for reading.
 * The map is loaded once at construction, and each change writes the whole map back. lease() looks
 * for the deepest remembered ancestor, resolves its bookmark to the folder's present place and
 * appends the rest of the requested path. An access that was started is always paired with a stop,
 * either within remember() or by the lease.
 */
#include "model/folder_access_store.h"

#include "model/folder_access_error.h"
#include "platform/file_system.h"
#include "platform/property_list.h"

#include <QDir>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

namespace pilvo {

namespace {

QStringList components(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Compares whole components, so "/a/bc" does not count as inside "/a/b". The size test comes first
// because std::equal would otherwise read past the end of the shorter path.
bool startsWith(const QStringList& path, const QStringList& prefix) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// All or nothing: a single value that is not a byte array makes the whole map count as empty.
QMap<QString, QByteArray> decodeBookmarks(const std::optional<QByteArray>& bytes) {
    if (!bytes) {
        return {};
    }
    QVariant decoded;
    try {
        decoded = PropertyList::decode(*bytes);
    } catch (const Error&) {
        return {};
    }
    if (decoded.typeId() != QMetaType::QVariantMap) {
        return {};
    }
    QMap<QString, QByteArray> bookmarks;
    const QVariantMap map = decoded.toMap();
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        if (entry.value().typeId() != QMetaType::QByteArray) {
            return {};
        }
        bookmarks.insert(entry.key(), entry.value().toByteArray());
    }
    return bookmarks;
}

// The access stays with the lease, which may outlive the store.
std::function<void()> stopAction(const std::shared_ptr<BookmarkService>& operations, const QString& folder) {
    // The captured shared pointer keeps the service alive until the lease has ended its access.
    return [operations, folder] { operations->stopAccessing(folder); };
}

} // namespace

// bookmarks_ is read through defaults_, so defaults_ must stay declared before it.
FolderAccessStore::FolderAccessStore(UserDefaults& defaults, std::shared_ptr<BookmarkService> operations)
    : defaults_(defaults), operations_(std::move(operations)),
      bookmarks_(decodeBookmarks(defaults_.dataValue(bookmarksKey))),
      self_(std::make_shared<FolderAccessStore*>(this)) {}

void FolderAccessStore::remember(const QString& path) {
    if (!QDir::isAbsolutePath(path)) {
        throw FolderAccessError::invalidFolder();
    }
    // Only a start that succeeded may be stopped. The stop names the path exactly as given here,
    // while the map key is the standardised one.
    const bool started = operations_->startAccessing(path);
    try {
        // The bookmark is created before store() runs, so a failure to create it leaves the map
        // untouched.
        store(FileSystem::standardPath(path), operations_->create(path));
    } catch (...) {
        if (started) {
            operations_->stopAccessing(path);
        }
        throw;
    }
    if (started) {
        operations_->stopAccessing(path);
    }
}

std::shared_ptr<FolderAccessLease> FolderAccessStore::lease(const QString& path) {
    const std::optional<SavedFolder> saved = savedAncestor(path);
    return saved ? resolve(*saved, path) : nullptr;
}

std::optional<FolderAccessStore::SavedFolder> FolderAccessStore::savedAncestor(const QString& path) const {
    const QStringList requested = components(FileSystem::standardPath(path));
    std::optional<SavedFolder> best;
    for (auto entry = bookmarks_.begin(); entry != bookmarks_.end(); ++entry) {
        // The matching keys are all ancestors of the same path, or that path itself, so the
        // longest key is the deepest: for "/a/b/c", "/a/b" wins over "/a".
        const bool longer = !best || entry.key().size() > best->path.size();
        if (longer && startsWith(requested, components(entry.key()))) {
            best = SavedFolder{entry.key(), entry.value()};
        }
    }
    return best;
}

// The folder may have moved since it was remembered; the lease points into its current place.
std::shared_ptr<FolderAccessLease> FolderAccessStore::resolve(const SavedFolder& saved,
                                                              const QString& requestedPath) {
    const ResolvedBookmark resolved = operations_->resolve(saved.bookmark);
    const bool started = operations_->startAccessing(resolved.path);
    // With "/a/b" saved, now at "/x/b", a request for "/a/b/c/d" leaves "c/d" and gives
    // "/x/b/c/d".
    const QStringList inside =
        components(FileSystem::standardPath(requestedPath)).mid(components(saved.path).size());
    QStringList parts{resolved.path};
    parts += inside;
    const QString url = QDir::cleanPath(parts.join(QLatin1Char('/')));
    // When no access was started the lease gets an empty action, so it never stops an access it
    // does not own.
    auto lease = std::make_shared<FolderAccessLease>(url, started ? stopAction(operations_, resolved.path)
                                                                  : std::function<void()>());
    // The renewed bookmark stays under the old path, so later requests that use that path still
    // find it. It is created while the access is still active.
    if (resolved.isStale) {
        // A failure drops the lease on the way out, which ends its access.
        store(saved.path, operations_->create(resolved.path));
    }
    return lease;
}

void FolderAccessStore::store(const QString& path, QByteArray bookmark) {
    bookmarks_.insert(path, std::move(bookmark));
    persist();
}

void FolderAccessStore::persist() {
    QVariantMap map;
    for (auto entry = bookmarks_.begin(); entry != bookmarks_.end(); ++entry) {
        map.insert(entry.key(), entry.value());
    }
    // The values are stored as byte arrays, the only type that decodeBookmarks() accepts.
    defaults_.setValue(bookmarksKey, PropertyList::encodeBinary(map));
}

} // namespace pilvo
