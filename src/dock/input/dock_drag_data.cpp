/*
 * Packs a dock item into drag data and reads it back, with the id as UTF-8 beside a URL built from
 * the item's local path.
 */
#include "dock/input/dock_drag_data.h"

namespace pilvo::DockDragData {

std::unique_ptr<QMimeData> make(const DockItem& item) {
    auto data = std::make_unique<QMimeData>();
    data->setData(itemType, item.id.toUtf8());
    data->setUrls({QUrl::fromLocalFile(item.url)});
    return data;
}

std::optional<QString> itemID(const QMimeData& data) {
    // Tells a foreign drag apart from one whose id is empty.
    if (!data.hasFormat(itemType)) {
        return std::nullopt;
    }
    return QString::fromUtf8(data.data(itemType));
}

std::vector<QUrl> fileURLs(const QMimeData& data) {
    std::vector<QUrl> urls;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            urls.push_back(url);
        }
    }
    return urls;
}

} // namespace pilvo::DockDragData
