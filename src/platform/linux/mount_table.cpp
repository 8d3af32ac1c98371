/*
 * Turns the text of /proc/self/mountinfo into two views of the same mounts: a set ordered by id
 * and path, which makes two readings comparable, and a list in the text's order, which carries the
 * file system type. Parsing goes line by line, taking id and mount point from the leading fields
 * and the type from behind the lone dash. Comparing tables uses the set, and listing volumes uses
 * the list with the two type sets below.
 */
#include "platform/linux/mount_table.h"

#include <QFile>
#include <QSet>
#include <charconv>
#include <vector>

namespace pilvo {

namespace {

// mountinfo fields: mount id, parent id, major:minor, root, mount point, ...
constexpr std::size_t mountIdField = 0;
constexpr std::size_t mountPointField = 4;
// After the optional fields, a lone "-", then the file system type.
constexpr std::string_view optionalFieldsEnd = " - ";

const QSet<QString>& kernelInterfaces() {
    static const QSet<QString> types{
        "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
        "devpts", "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",
        "proc",   "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs",
    };
    return types;
}

// Types are matched as whole strings, so a FUSE mount needs its subtype here; a type found in
// neither set counts as a local volume.
const QSet<QString>& networkFileSystems() {
    static const QSet<QString> types{
        "9p",           "afs",         "ceph",      "cifs",        "davfs",          "glusterfs",
        "lustre",       "ncpfs",       "nfs",       "nfs4",        "smb3",           "smbfs",
        "fuse.sshfs",   "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.curlftpfs", "fuse.gvfsd-fuse",
        "fuse.gcsfuse",
    };
    return types;
}

// Spaces inside paths are escaped, so the first " - " cannot lie in a path. For `36 35 98:0 / /mnt
// rw shared:1 - ext4 /dev/sda1 rw` the result is `ext4`.
QString fileSystemOf(std::string_view line) {
    const std::size_t separator = line.find(optionalFieldsEnd);
    if (separator == std::string_view::npos) {
        return {};
    }
    line.remove_prefix(separator + optionalFieldsEnd.size());
    return QString::fromUtf8(line.substr(0, std::min(line.find(' '), line.size())));
}

// The kernel writes space, tab, newline and backslash in paths as a backslash and three octal digits.
QString unescaped(std::string_view field) {
    QByteArray bytes;
    for (std::size_t i = 0; i < field.size(); ++i) {
        int code = 0;
        // The conversion must use up all three characters after the backslash: `\040` becomes 32,
        // a space, and the index skips the digits. Otherwise the backslash is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::from_chars(field.data() + i + 1, field.data() + i + 4, code, 8).ptr ==
                field.data() + i + 4) {
            bytes.append(static_cast<char>(code));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return QFile::decodeName(bytes);
}

// Stops after the fifth field, the mount point; fewer than five tells the caller to drop the line.
// The views point into the caller's text.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    while (fields.size() <= mountPointField) {
        const std::size_t begin = line.find_first_not_of(' ');
        if (begin == std::string_view::npos) {
            break;
        }
        line.remove_prefix(begin);
        const std::size_t end = std::min(line.find(' '), line.size());
        fields.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return fields;
}

} // namespace

MountTable MountTable::parse(std::string_view mountInfo) {
    MountTable table;
    while (!mountInfo.empty()) {
        const std::size_t end = std::min(mountInfo.find('\n'), mountInfo.size());
        const std::string_view line = mountInfo.substr(0, end);
        const auto fields = fieldsOf(line);
        // Advances before any `continue`, as a skipped line would otherwise be read forever. The
        // cap covers a last line without a newline.
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));
        if (fields.size() <= mountPointField) {
            continue;
        }
        int id = 0;
        const std::string_view idText = fields[mountIdField];
        // The number must fill its field: `12x` drops the line.
        if (std::from_chars(idText.data(), idText.data() + idText.size(), id).ptr ==
            idText.data() + idText.size()) {
            const QString point = unescaped(fields[mountPointField]);
            table.mounts_.emplace(id, point);
            table.inOrder_.push_back({point, fileSystemOf(line)});
        }
    }
    return table;
}

QStringList MountTable::mountPoints() const {
    QStringList points;
    for (const auto& mount : mounts_) {
        points.append(mount.second);
    }
    return points;
}

MountTable MountTable::current() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The temporary string lives until `parse` returns, and the table keeps only its own QStrings.
    return parse(file.readAll().toStdString());
}

QStringList MountTable::mountPointsMissingFrom(const MountTable& other) const {
    QStringList missing;
    for (const auto& mount : mounts_) {
        if (!other.mounts_.contains(mount)) {
            missing.append(mount.second);
        }
    }
    return missing;
}

std::vector<MountedVolume> MountTable::volumes() const {
    std::vector<MountedVolume> volumes;
    for (const Mount& mount : inOrder_) {
        if (!kernelInterfaces().contains(mount.fileSystem)) {
            volumes.push_back({mount.point, !networkFileSystems().contains(mount.fileSystem)});
        }
    }
    return volumes;
}

} // namespace pilvo
