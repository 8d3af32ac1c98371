#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace pilvo {

/// How a stack's pop-up presents the folder; automatic chooses fan or grid by size.
enum class StackViewMode { automatic, fan, grid, list };

/// The order of a folder's entries.
enum class StackSortOrder { name, dateAdded, dateModified, dateCreated, kind };

/// Whether a folder's dock tile shows the folder icon or the composed pile of its documents.
enum class StackDisplayMode { folder, stack };

/// The stored texts of the three enumerations, and back; any other text is no case.
QString rawValue(StackViewMode mode);
QString rawValue(StackSortOrder order);
QString rawValue(StackDisplayMode mode);
std::optional<StackViewMode> stackViewMode(const QString& raw);
std::optional<StackSortOrder> stackSortOrder(const QString& raw);
std::optional<StackDisplayMode> stackDisplayMode(const QString& raw);

/// One folder's stack settings.
struct StackSettings {
    StackViewMode viewMode = StackViewMode::automatic;
    StackSortOrder sortOrder = StackSortOrder::name;
    StackDisplayMode displayMode = StackDisplayMode::folder;

    friend bool operator==(const StackSettings&, const StackSettings&) = default;

    /// {"viewMode", "sortOrder", "displayMode"}, each the case's text.
    QJsonObject encoded() const;
    /// None when a member is missing or holds no case of its enumeration.
    static std::optional<StackSettings> decoded(const QJsonObject& object);

    /// Folder path -> settings.
    using Table = QHash<QString, StackSettings>;

    /// The table as UTF-8 JSON: one object whose members are folder paths.
    static QByteArray encodeTable(const Table& table);
    /// The table stored by `encodeTable`; none when the bytes are no such JSON object or any
    /// record in it does not decode.
    static std::optional<Table> decodeTable(const QByteArray& bytes);
};

} // namespace pilvo
