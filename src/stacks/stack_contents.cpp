/*
 * Turns the items of a folder into stack entries, orders them, and picks the presentation for a
 * requested mode. A load lists the folder, converts the items one by one and hands them on for
 * sorting. The sort builds its collation keys and dates up front, orders a list of indices against
 * them, and then moves the entries into place. Nothing is kept between calls, so threads share no
 * state here; an error from the reader passes through to the caller.
 */
#include "stacks/stack_contents.h"

#include "stacks/standard_collator.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <numeric>

namespace pilvo::StackContents {

namespace {

constexpr int fanLimit = 7;
constexpr double fanPointsPerItem = 62;
constexpr double fanPointsBeyondItems = 124;

// Earlier than any real date, so undated entries come after every dated one.
constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

// The dot must not be the first character, so ".profile" has no extension, and "archive.tar.gz"
// gives "gz".
QString extension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

qint64 stamp(const std::optional<QDateTime>& date) {
    return date ? date->toMSecsSinceEpoch() : distantPast;
}

// The date an entry is ordered by, falling back to its other dates: an entry without a date added
// uses its creation date, then its modification date. Name and kind orders get the same constant
// for all entries.
qint64 sortDate(const StackEntry& entry, StackSortOrder order) {
    switch (order) {
    case StackSortOrder::dateAdded:
        return stamp(entry.dateAdded ? entry.dateAdded
                                     : (entry.creationDate ? entry.creationDate : entry.modificationDate));
    case StackSortOrder::dateModified:
        return stamp(entry.modificationDate ? entry.modificationDate : entry.creationDate);
    case StackSortOrder::dateCreated:
        return stamp(entry.creationDate ? entry.creationDate : entry.modificationDate);
    case StackSortOrder::name:
    case StackSortOrder::kind:
        break;
    }
    return distantPast;
}

bool isDateOrder(StackSortOrder order) {
    return order == StackSortOrder::dateAdded || order == StackSortOrder::dateModified ||
           order == StackSortOrder::dateCreated;
}

// The percent-encoded file URL, so a space compares as "%20" and not as a blank.
QString absoluteString(const QString& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// Collation keys are made once per text, so a sort costs one key per entry.
struct SortKeys {
    std::vector<QCollatorSortKey> titles;
    // Filled for the kind order alone: for the entry at the same position, the index of its key in
    // `kinds`. Kinds PDF, Folder, PDF give 0, 1, 0 and two keys.
    std::vector<qsizetype> kindIndex;
    std::vector<QCollatorSortKey> kinds;
    std::vector<qint64> dates;
};

SortKeys sortKeys(const std::vector<StackEntry>& entries, StackSortOrder order) {
    const StandardCollator collator;
    SortKeys keys;
    keys.titles.reserve(entries.size());
    QHash<QString, qsizetype> kindSlots;
    for (const StackEntry& entry : entries) {
        keys.titles.push_back(collator.sortKey(entry.title));
        if (order == StackSortOrder::kind) {
            auto slot = kindSlots.constFind(entry.kind);
            // A kind seen before reuses its slot, which saves making a collation key for it again.
            if (slot == kindSlots.constEnd()) {
                slot = kindSlots.insert(entry.kind, static_cast<qsizetype>(keys.kinds.size()));
                keys.kinds.push_back(collator.sortKey(entry.kind));
            }
            keys.kindIndex.push_back(*slot);
        }
        keys.dates.push_back(sortDate(entry, order));
    }
    return keys;
}

} // namespace

StackEntry entry(const DirectoryItem& item) {
    StackEntry made;
    made.url = item.path;
    made.title = item.name;
    if (item.attributes) {
        const DirectoryItemAttributes& attributes = *item.attributes;
        made.isDirectory = attributes.isDirectory;
        made.isPackage = attributes.isPackage;
        made.dateAdded = attributes.dateAdded;
        made.modificationDate = attributes.modificationDate;
        made.creationDate = attributes.creationDate;
        if (attributes.typeDescription) {
            made.kind = *attributes.typeDescription;
        }
    }
    // Reached without attributes, and also with a missing or empty description: "report.pdf"
    // becomes "PDF", and a name without an extension keeps an empty kind.
    if (made.kind.isEmpty()) {
        made.kind = made.isDirectory ? QStringLiteral("Folder") : extension(item.name).toUpper();
    }
    return made;
}

std::vector<StackEntry> load(DirectoryReader& reader, const QString& folder, const StackSettings& settings) {
    const std::vector<DirectoryItem> items = reader.list(folder);
    std::vector<StackEntry> entries;
    entries.reserve(items.size());
    for (const DirectoryItem& item : items) {
        entries.push_back(entry(item));
    }
    return sorted(std::move(entries), settings.sortOrder);
}

std::vector<StackEntry> sorted(std::vector<StackEntry> entries, StackSortOrder order) {
    const SortKeys keys = sortKeys(entries, order);
    std::vector<std::size_t> indices(entries.size());
    std::iota(indices.begin(), indices.end(), 0);
    // The indices address both the keys and the entries, so neither may be reordered while the
    // sort runs.
    const auto before = [&](std::size_t a, std::size_t b) {
        // Equal dates, including two missing ones, fall through to the titles.
        if (isDateOrder(order) && keys.dates[a] != keys.dates[b]) {
            return keys.dates[a] > keys.dates[b];
        }
        if (order == StackSortOrder::kind) {
            if (const int byKind = keys.kinds[keys.kindIndex[a]].compare(keys.kinds[keys.kindIndex[b]]);
                byKind != 0) {
                return byKind < 0;
            }
        }
        if (const int byTitle = keys.titles[a].compare(keys.titles[b]); byTitle != 0) {
            return byTitle < 0;
        }
        // The last tie-break; entries with the same URL too keep their incoming order through the
        // stable sort.
        return absoluteString(entries[a].url) < absoluteString(entries[b].url);
    };
    std::stable_sort(indices.begin(), indices.end(), before);
    std::vector<StackEntry> result;
    result.reserve(entries.size());
    for (const std::size_t index : indices) {
        // Moving waits until the sort is over, because the comparison still reads the URLs.
        result.push_back(std::move(entries[index]));
    }
    return result;
}

StackViewMode resolvedViewMode(StackViewMode requested, int itemCount, double availableHeight) {
    if (requested != StackViewMode::automatic) {
        return requested;
    }
    // Seven items need 62 × 7 + 124 = 558 points; at 557 they become a grid, as does an empty
    // folder at any height.
    const bool fits = itemCount >= 1 && itemCount <= fanLimit &&
                      fanPointsPerItem * itemCount + fanPointsBeyondItems <= availableHeight;
    return fits ? StackViewMode::fan : StackViewMode::grid;
}

} // namespace pilvo::StackContents
