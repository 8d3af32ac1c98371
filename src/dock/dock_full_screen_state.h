#pragma once

#include "core/clock.h"
#include "core/notification_center.h"
#include "platform/full_screen_spaces.h"
#include "platform/screens.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace pilvo {

/// Which displays currently show a full-screen space. One instance serves the whole program; the
/// window system is asked at most once every `pollInterval` seconds, whoever asks. Main thread
/// only.
class DockFullScreenState {
public:
    /// Without `spaces` (the machine cannot tell) no screen ever counts as full-screen.
    DockFullScreenState(std::shared_ptr<FullScreenSpaces> spaces, const Clock& clock);

    /// True when `screen`'s display shows a full-screen space, or when every display does ("Main").
    /// A screen without a display number or UUID text never does.
    bool contains(const ScreenInfo& screen);

    /// Makes the next `contains` ask the window system again at once.
    void invalidate() { nextPoll_ = 0; }

    /// Calls `handler` on the main thread whenever the user switches spaces, while the returned
    /// observation lives; nothing when the machine cannot tell.
    [[nodiscard]] NotificationCenter::Observation observeActiveSpace(std::function<void()> handler) const;

    static constexpr double pollInterval = 0.05;
    /// The name under which every display counts as full-screen (one shared space set).
    static inline const QString everyDisplay = QStringLiteral("Main");

private:
    void pollIfDue();

    std::shared_ptr<FullScreenSpaces> spaces_;
    const Clock& clock_;
    double nextPoll_ = 0;
    QSet<QString> displays_;
};

} // namespace pilvo
