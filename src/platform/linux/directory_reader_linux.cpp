/*
 * Lists the visible items of a folder with their type and dates, in the order the file system
 * returns them. list() walks the entries, attributes() asks statx about each one, and
 * TypeDescriptions, which lives for one listing, names its type. Failing to open or read the
 * folder throws, while an item that cannot be examined is still listed, without attributes.
 */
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

// Cuts the nanoseconds down to milliseconds: 1 s and 500000000 ns give 1500.
QDateTime dateOf(const statx_timestamp& stamp) {
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

bool isHidden(const char* name) {
    return name[0] == '.';
}

// Looks types up by name only. Names that end alike have the same type (the patterns that decide
// by a name's start weigh less than those by its ending), so each ending is looked up once per
// listing: a folder of thousands of files has a few dozen.
class TypeDescriptions {
public:
    std::optional<QString> forItem(const QString& name, bool isDirectory) {
        // The search starts at index 1, so a dot at the very start begins no ending. The first dot
        // after it counts: "archive.tar.gz" has the ending ".tar.gz", which keeps double
        // extensions whole.
        const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
        // Without an ending the whole name decides, as with "Makefile", so the result is not kept
        // for other names.
        if (!isDirectory && dot < 0) {
            return describe(database_.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
        }
        // A file name cannot contain a slash, so the key for folders never meets an ending.
        const QString ending = isDirectory ? QStringLiteral("/") : name.mid(dot);
        auto known = byEnding_.constFind(ending);
        if (known == byEnding_.constEnd()) {
            known = byEnding_.insert(
                ending,
                describe(isDirectory ? database_.mimeTypeForName(QStringLiteral("inode/directory"))
                                     : database_.mimeTypeForFile(name, QMimeDatabase::MatchExtension)));
        }
        return *known;
    }

private:
    static std::optional<QString> describe(const QMimeType& type) {
        // The default type is what the database answers when it recognises nothing; it counts as
        // no description.
        if (!type.isValid() || type.isDefault() || type.comment().isEmpty()) {
            return std::nullopt;
        }
        return type.comment();
    }

    QMimeDatabase database_;
    QHash<QString, std::optional<QString>> byEnding_;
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
    // A file system may leave out fields that were asked for, and the mask tells which ones it
    // filled. A date without its bit stays unset instead of reading as 1970.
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
        // close() may overwrite errno, so the reason is saved first. The descriptor is closed by
        // hand here because fdopendir takes it over only on success; afterwards closing the handle
        // closes it as well.
        const int error = errno;
        ::close(descriptor);
        throw Error::posix(error, path);
    }
    // Keeps the root from getting a double slash: "/" with "etc" gives "/etc".
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    TypeDescriptions types;
    std::vector<DirectoryItem> items;
    while (true) {
        // readdir returns null both at the end and on an error, and errno alone tells them apart.
        // It is cleared in each round because the calls made for the previous item may have set
        // it.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0) {
                throw Error::posix(errno, path);
            }
            break;
        }
        // This also drops the "." and ".." entries.
        if (isHidden(entry->d_name)) {
            continue;
        }
        const QString name = QFile::decodeName(entry->d_name);
        // statx gets the raw bytes of the name, as a name that is not valid text may not survive
        // decoding and encoding.
        items.push_back({prefix + name, name, attributes(descriptor, entry->d_name, name, types)});
    }
    return items;
}

} // namespace pilvo
