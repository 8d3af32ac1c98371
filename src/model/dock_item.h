#pragma once

#include "platform/image.h"
#include "platform/running_application.h"

#include <QString>
#include <optional>

namespace pilvo {

/// One drawable dock item, made only by the dock model.
struct DockItem {
    /// In display-order groups; the raw texts are also the kinds of stored pins.
    enum class Kind { application, folder, file, trash };

    QString id;
    /// The item's file path.
    QString url;
    QString title;
    ImageRef icon;
    Kind kind = Kind::file;
    bool isPinned = false;
    std::optional<RunningApplication> runningApplication;
    std::optional<QString> detail;
    std::optional<QString> badge;

    static QString rawValue(Kind kind);
    /// The kind named by `text` exactly; none for any other text.
    static std::optional<Kind> kindFromRawValue(const QString& text);
};

} // namespace pilvo
