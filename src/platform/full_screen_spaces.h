#pragma once

#include "core/notification_center.h"

#include <QSet>
#include <QString>

namespace pilvo {

/// Which displays currently show a full-screen space, and when the active space changes.
class FullScreenSpaces {
public:
    virtual ~FullScreenSpaces() = default;

    /// The UUID texts (see `ScreenInfo::displayUUID`) of the displays whose current space is a
    /// full-screen one; "Main" stands for every display. Answers the window system's state now; a
    /// host may keep the answer between the window system's reports of changes.
    virtual QSet<QString> fullScreenDisplays() = 0;

    /// Posts `activeSpaceChanged` on the main thread when the user switches spaces.
    virtual NotificationCenter& notificationCenter() = 0;

    static inline const QString activeSpaceChanged = QStringLiteral("ActiveSpaceChanged");
};

} // namespace pilvo
