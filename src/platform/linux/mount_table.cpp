#include "platform/linux/mount_table.h"

#include <QFile>
#include <charconv>
#include <vector>

namespace pilvo {

namespace {

// mountinfo fields: mount id, parent id, major:minor, root, mount point, ...
constexpr std::size_t mountIdField = 0;
constexpr std::size_t mountPointField = 4;

// The kernel writes space, tab, newline and backslash in paths as a backslash and three octal digits.
QString unescaped(std::string_view field) {
    QByteArray bytes;
    for (std::size_t i = 0; i < field.size(); ++i) {
        int code = 0;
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
        const auto fields = fieldsOf(mountInfo.substr(0, end));
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));
        if (fields.size() <= mountPointField) {
            continue;
        }
        int id = 0;
        const std::string_view idText = fields[mountIdField];
        if (std::from_chars(idText.data(), idText.data() + idText.size(), id).ptr ==
            idText.data() + idText.size()) {
            table.mounts_.emplace(id, unescaped(fields[mountPointField]));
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

} // namespace pilvo
