#include "platform/linux/directory_reader_linux.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace pilvo {

namespace {

struct CloseDirectory {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, CloseDirectory>;

constexpr unsigned wantedFields = STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_BTIME;

QDateTime dateOf(const statx_timestamp& stamp) {
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

bool isHidden(const char* name) {
    return name[0] == '.';
}

// Looks types up by name only and keeps each description once per listing.
class TypeDescriptions {
public:
    std::optional<QString> forItem(const QString& name, bool isDirectory) {
        const QMimeType type = isDirectory ? database_.mimeTypeForName(QStringLiteral("inode/directory"))
                                           : database_.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        if (!type.isValid() || type.isDefault()) {
            return std::nullopt;
        }
        auto cached = comments_.constFind(type.name());
        if (cached == comments_.constEnd()) {
            const QString comment = type.comment();
            cached = comments_.insert(type.name(), comment.isEmpty() ? std::nullopt : std::optional(comment));
        }
        return *cached;
    }

private:
    QMimeDatabase database_;
    QHash<QString, std::optional<QString>> comments_;
};

std::optional<DirectoryItemAttributes> attributes(int folder, const char* name, const QString& decodedName,
                                                  TypeDescriptions& types) {
    struct statx status {};
    // Without AT_SYMLINK_NOFOLLOW: a link is described as its target.
    if (::statx(folder, name, AT_STATX_SYNC_AS_STAT, wantedFields, &status) != 0 ||
        !(status.stx_mask & STATX_TYPE)) {
        return std::nullopt;
    }
    DirectoryItemAttributes found;
    found.isDirectory = S_ISDIR(status.stx_mode);
    found.isPackage = found.isDirectory && decodedName.endsWith(QStringLiteral(".app"), Qt::CaseInsensitive);
    if (status.stx_mask & STATX_CTIME) {
        found.dateAdded = dateOf(status.stx_ctime);
    }
    if (status.stx_mask & STATX_MTIME) {
        found.modificationDate = dateOf(status.stx_mtime);
    }
    if (status.stx_mask & STATX_BTIME) {
        found.creationDate = dateOf(status.stx_btime);
    }
    found.typeDescription = types.forItem(decodedName, found.isDirectory);
    return found;
}

} // namespace

std::vector<DirectoryItem> LinuxDirectoryReader::list(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throw Error::posix(errno, path);
    }
    DirectoryHandle directory(::fdopendir(descriptor));
    if (!directory) {
        const int error = errno;
        ::close(descriptor);
        throw Error::posix(error, path);
    }
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    TypeDescriptions types;
    std::vector<DirectoryItem> items;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0) {
                throw Error::posix(errno, path);
            }
            break;
        }
        if (isHidden(entry->d_name)) {
            continue;
        }
        const QString name = QFile::decodeName(entry->d_name);
        items.push_back({prefix + name, name, attributes(descriptor, entry->d_name, name, types)});
    }
    return items;
}

} // namespace pilvo
