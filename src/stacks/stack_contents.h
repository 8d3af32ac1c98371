#pragma once

#include "platform/directory_reader.h"
#include "stacks/stack_entry.h"
#include "stacks/stack_settings.h"

#include <QString>
#include <vector>

namespace pilvo::StackContents {

/// The entries of the folder at `folder` (the path to read through: a lease's, or the folder's
/// own), sorted by `settings.sortOrder`. Hidden items are left out; an item whose attributes
/// cannot be read is still listed. Throws the reader's error when the folder cannot be listed.
/// Holds no state; any thread.
std::vector<StackEntry> load(DirectoryReader& reader, const QString& folder, const StackSettings& settings);

/// The entry for one listed item.
StackEntry entry(const DirectoryItem& item);

/// `entries` in `order`, by a stable sort: dates newest first (entries without a date last),
/// names and kinds in the file viewer's order; ties follow the titles, then the items' URLs.
std::vector<StackEntry> sorted(std::vector<StackEntry> entries, StackSortOrder order);

/// The presentation a requested mode stands for: "automatic" is a fan for 1 to 7 items when
/// 62 points per item plus 124 fit `availableHeight`, else a grid; other modes stay.
StackViewMode resolvedViewMode(StackViewMode requested, int itemCount, double availableHeight);

} // namespace pilvo::StackContents
