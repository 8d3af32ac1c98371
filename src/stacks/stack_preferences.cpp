/*
 * Answers which view, order and display a folder's stack uses from a table held in memory, which
 * the constructor loads and each change writes back whole. A lookup goes by normalised path; a
 * miss is filled from the folder's tile in the system Dock, else from defaults, and stored at
 * once, so later lookups no longer consult the Dock. Raw Dock values pass through one strict
 * number conversion before they are mapped to a choice, and a value that is no number counts as
 * absent.
 */
#include "stacks/stack_preferences.h"

#include "model/system_dock_pins.h"
#include "platform/file_system.h"
#include "platform/unreadable_value.h"

#include <QVariantList>
#include <cmath>
#include <limits>

namespace pilvo {

namespace {

// The 64-bit range as doubles: the upper end itself (2^63) is out of range.
constexpr double lowestInteger = -9223372036854775808.0;
constexpr double integerLimit = 9223372036854775808.0;

// Checks the characters before converting, since toLongLong alone would also accept surrounding
// white space. Digits that overflow pass the check but fail the conversion: 9223372036854775808
// gives no number.
std::optional<qint64> decimalInteger(const QString& text) {
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        start = 1;
    }
    if (start == text.size()) {
        return std::nullopt;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// An absent value counts as 0, and 0 falls to automatic along with unknown numbers such as 7.
StackViewMode viewMode(std::optional<qint64> showAs) {
    switch (showAs.value_or(0)) {
    case 1:
        return StackViewMode::fan;
    case 2:
        return StackViewMode::grid;
    case 3:
        return StackViewMode::list;
    default:
        return StackViewMode::automatic;
    }
}

StackSortOrder sortOrder(std::optional<qint64> arrangement, bool downloads) {
    constexpr StackSortOrder orders[] = {StackSortOrder::name, StackSortOrder::dateAdded,
                                         StackSortOrder::dateModified, StackSortOrder::dateCreated,
                                         StackSortOrder::kind};
    // The range check guards the array index: 3 picks orders[2], dateModified, while 0, 6 or no
    // value falls to the folder's default.
    if (arrangement && *arrangement >= 1 && *arrangement <= 5) {
        return orders[*arrangement - 1];
    }
    return downloads ? StackSortOrder::dateAdded : StackSortOrder::name;
}

StackDisplayMode displayMode(std::optional<qint64> displayAs, bool downloads) {
    // An empty optional equals neither 0 nor 1, so an absent value reaches the default below.
    if (displayAs == 0) {
        return StackDisplayMode::stack;
    }
    if (displayAs == 1) {
        return StackDisplayMode::folder;
    }
    return downloads ? StackDisplayMode::stack : StackDisplayMode::folder;
}

std::optional<QVariant> member(const QVariantMap& map, const QString& key) {
    const auto found = map.constFind(key);
    return found == map.constEnd() ? std::nullopt : std::optional(*found);
}

} // namespace

// The clock is read once here and no reference to it is kept, unlike `defaults` and `center`,
// which must outlive this object.
StackPreferences::StackPreferences(UserDefaults& defaults, std::optional<QVariantMap> systemDockDomain,
                                   PreferenceService* preferences, NotificationCenter& center,
                                   const Clock& clock)
    : defaults_(defaults), nativeDomain_(std::move(systemDockDomain)), preferences_(preferences),
      center_(center) {
    load(clock.now());
}

// The one place where the stored table is decoded. A table that does not decode reads as empty
// and stays stored as it is until the next write replaces it; a copy under a key of its own keeps
// it after that.
void StackPreferences::load(const QDateTime& now) {
    const std::optional<QByteArray> stored = defaults_.dataValue(storageKey);
    if (!stored) {
        return;
    }
    if (std::optional<StackSettings::Table> table = StackSettings::decodeTable(*stored)) {
        settingsByPath_ = std::move(*table);
        return;
    }
    // Logs the one line that says the table could not be read and where its copy is.
    keepUnreadableValue(defaults_, storageKey, now);
}

void StackPreferences::persist() {
    defaults_.setValue(storageKey, StackSettings::encodeTable(settingsByPath_));
}

// Results are cached for this object's lifetime by the spelling given, so the file system is asked
// once per spelling. Two spellings of one folder have two entries here but share one record in the
// table.
QString StackPreferences::normalizedPath(const QString& folder) {
    if (const auto cached = normalizedPaths_.constFind(folder); cached != normalizedPaths_.constEnd()) {
        return *cached;
    }
    const QString normalized = FileSystem::resolvedStandardPath(folder);
    normalizedPaths_.insert(folder, normalized);
    return normalized;
}

bool StackPreferences::isDownloads(const QString& folder) {
    return FileSystem::displayName(FileSystem::standardPath(folder))
               .compare(QStringLiteral("Downloads"), Qt::CaseInsensitive) == 0;
}

StackSettings StackPreferences::settings(const QString& folder) {
    const QString path = normalizedPath(folder);
    if (const auto stored = settingsByPath_.constFind(path); stored != settingsByPath_.constEnd()) {
        return *stored;
    }
    StackSettings seeded;
    if (const std::optional<StackSettings> native = nativeSettings(folder)) {
        seeded = *native;
    } else if (isDownloads(folder)) {
        seeded = {StackViewMode::automatic, StackSortOrder::dateAdded, StackDisplayMode::stack};
    }
    // Plain defaults are stored too; without that, each call would search the Dock's tiles again.
    settingsByPath_.insert(path, seeded);
    persist();
    return seeded;
}

// A folder without a record is stored and announced even when `settings` equals what seeding would
// have given it.
void StackPreferences::setSettings(const StackSettings& settings, const QString& folder) {
    const QString path = normalizedPath(folder);
    if (const auto stored = settingsByPath_.constFind(path);
        stored != settingsByPath_.constEnd() && *stored == settings) {
        return;
    }
    settingsByPath_.insert(path, settings);
    persist();
    // Comes after the write, so a handler that calls settings() already gets the new values.
    if (onChange) {
        onChange(folder);
    }
    center_.post(changedNotification, {{folderKey, folder}});
}

QVariantMap StackPreferences::systemDockValues() {
    if (nativeDomain_) {
        return *nativeDomain_;
    }
    if (!preferences_) {
        return {};
    }
    const std::shared_ptr<PreferenceDomain> live = preferences_->domain(SystemDockPins::domainName);
    live->synchronize();
    return live->values();
}

// Uses the first tile whose normalised path matches, and returns nothing when the tile list is
// missing or is no list. Values missing from a matching tile get defaults one by one: for
// Downloads, showas 2 and displayas 1 without arrangement give grid, dateAdded and folder.
std::optional<StackSettings> StackPreferences::nativeSettings(const QString& folder) {
    const QVariant tiles = systemDockValues().value(QStringLiteral("persistent-others"));
    if (tiles.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    const QString path = normalizedPath(folder);
    for (const QVariant& tile : tiles.toList()) {
        const QVariantMap data = SystemDockPins::tileData(tile);
        const std::optional<QString> tilePath = SystemDockPins::tilePath(data);
        if (!tilePath || normalizedPath(*tilePath) != path) {
            continue;
        }
        const bool downloads = isDownloads(folder);
        return StackSettings{
            viewMode(integer(member(data, QStringLiteral("showas")))),
            sortOrder(integer(member(data, QStringLiteral("arrangement"))), downloads),
            displayMode(integer(member(data, QStringLiteral("displayas"))), downloads),
        };
    }
    return std::nullopt;
}

std::optional<qint64> StackPreferences::integer(const std::optional<QVariant>& value) {
    if (!value) {
        return std::nullopt;
    }
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value->toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // Numbers above the signed maximum are refused, as the cast would otherwise turn them
        // negative.
        const qulonglong number = value->toULongLong();
        return number <= static_cast<qulonglong>(std::numeric_limits<qint64>::max())
                   ? std::optional(static_cast<qint64>(number))
                   : std::nullopt;
    }
    case QMetaType::Double: {
        const double number = value->toDouble();
        // Checked before the cast, since casting a real outside the range is undefined behaviour.
        // The cast then drops the fraction: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(number) || number < lowestInteger || number >= integerLimit) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    case QMetaType::QString:
        return decimalInteger(value->toString());
    default:
        return std::nullopt;
    }
}

} // namespace pilvo
