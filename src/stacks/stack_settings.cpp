/*
 * Converts stack settings to and from the JSON in which they are stored: one object whose keys are
 * paths and whose values hold three names. Writing and reading share the same name tables, so both
 * directions agree. Reading is all or nothing: a single unknown name or malformed member makes the
 * whole table unreadable, and the caller gets no value rather than a partial table.
 */
#include "stacks/stack_settings.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <array>
#include <utility>

namespace pilvo {

namespace {

template <typename Enum, std::size_t count> using Names = std::array<std::pair<Enum, QLatin1String>, count>;

// The texts are the stored form: changing one makes tables written with the old text unreadable.
// The order of the rows does not matter.
constexpr Names<StackViewMode, 4> viewModeNames{{
    {StackViewMode::automatic, QLatin1String("automatic")},
    {StackViewMode::fan, QLatin1String("fan")},
    {StackViewMode::grid, QLatin1String("grid")},
    {StackViewMode::list, QLatin1String("list")},
}};
constexpr Names<StackSortOrder, 5> sortOrderNames{{
    {StackSortOrder::name, QLatin1String("name")},
    {StackSortOrder::dateAdded, QLatin1String("dateAdded")},
    {StackSortOrder::dateModified, QLatin1String("dateModified")},
    {StackSortOrder::dateCreated, QLatin1String("dateCreated")},
    {StackSortOrder::kind, QLatin1String("kind")},
}};
constexpr Names<StackDisplayMode, 2> displayModeNames{{
    {StackDisplayMode::folder, QLatin1String("folder")},
    {StackDisplayMode::stack, QLatin1String("stack")},
}};

// A value without a row gives a null string, which decodes to no case; a new enumerator therefore
// needs a row before it is saved.
template <typename Enum, std::size_t count> QString nameOf(const Names<Enum, count>& names, Enum value) {
    for (const auto& [candidate, name] : names) {
        if (candidate == value) {
            return name;
        }
    }
    return {};
}

// The comparison is exact, so grid is found but Grid is not.
template <typename Enum, std::size_t count>
std::optional<Enum> valueOf(const Names<Enum, count>& names, const QString& raw) {
    for (const auto& [value, name] : names) {
        if (raw == name) {
            return value;
        }
    }
    return std::nullopt;
}

const QString viewModeKey = QStringLiteral("viewMode");
const QString sortOrderKey = QStringLiteral("sortOrder");
const QString displayModeKey = QStringLiteral("displayMode");

// Only texts are decoded; a number or null in a member is no case either.
std::optional<QString> text(const QJsonObject& object, const QString& key) {
    // A missing key gives an undefined value, which is no string, so it ends the same way as a
    // wrong type.
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

QString rawValue(StackViewMode mode) {
    return nameOf(viewModeNames, mode);
}
QString rawValue(StackSortOrder order) {
    return nameOf(sortOrderNames, order);
}
QString rawValue(StackDisplayMode mode) {
    return nameOf(displayModeNames, mode);
}
std::optional<StackViewMode> stackViewMode(const QString& raw) {
    return valueOf(viewModeNames, raw);
}
std::optional<StackSortOrder> stackSortOrder(const QString& raw) {
    return valueOf(sortOrderNames, raw);
}
std::optional<StackDisplayMode> stackDisplayMode(const QString& raw) {
    return valueOf(displayModeNames, raw);
}

QJsonObject StackSettings::encoded() const {
    return QJsonObject{{viewModeKey, rawValue(viewMode)},
                       {sortOrderKey, rawValue(sortOrder)},
                       {displayModeKey, rawValue(displayMode)}};
}

// Members beyond the three read here are ignored, and the next write of the table drops them.
std::optional<StackSettings> StackSettings::decoded(const QJsonObject& object) {
    const std::optional<QString> view = text(object, viewModeKey);
    const std::optional<QString> sort = text(object, sortOrderKey);
    const std::optional<QString> display = text(object, displayModeKey);
    if (!view || !sort || !display) {
        return std::nullopt;
    }
    const auto viewMode = stackViewMode(*view);
    const auto sortOrder = stackSortOrder(*sort);
    const auto displayMode = stackDisplayMode(*display);
    if (!viewMode || !sortOrder || !displayMode) {
        return std::nullopt;
    }
    return StackSettings{*viewMode, *sortOrder, *displayMode};
}

QByteArray StackSettings::encodeTable(const Table& table) {
    QJsonObject object;
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry) {
        object.insert(entry.key(), entry.value().encoded());
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An empty object is a valid, empty table, while empty bytes are a parse error and give nothing.
// If one path holds good settings and another the view name tree, both are refused.
std::optional<StackSettings::Table> StackSettings::decodeTable(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    Table table;
    const QJsonObject object = document.object();
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        if (!member.value().isObject()) {
            return std::nullopt;
        }
        const std::optional<StackSettings> settings = decoded(member.value().toObject());
        if (!settings) {
            return std::nullopt;
        }
        table.insert(member.key(), *settings);
    }
    return table;
}

} // namespace pilvo
