#pragma once

#include "model/dock_item.h"

#include <QStringList>
#include <stdexcept>
#include <vector>

namespace pilvo {

// The titles of a model's items, in display order.
inline QStringList titlesOf(const std::vector<DockItem>& items) {
    QStringList result;
    for (const DockItem& item : items) {
        result << item.title;
    }
    return result;
}

// The first item with `title`; a test that names a missing item fails loudly.
inline const DockItem& itemTitled(const std::vector<DockItem>& items, const QString& title) {
    for (const DockItem& candidate : items) {
        if (candidate.title == title) {
            return candidate;
        }
    }
    throw std::runtime_error("no such item: " + title.toStdString());
}

} // namespace pilvo
