#pragma once

#include "platform/full_screen_spaces.h"

namespace pilvo {

/// Full-screen spaces the test switches; it counts how often the window system was asked.
class FakeFullScreenSpaces final : public FullScreenSpaces {
public:
    /// The displays that show a full-screen space from now on (UUID texts, or "Main").
    void setFullScreenDisplays(QSet<QString> displays) { displays_ = std::move(displays); }

    /// Posts `activeSpaceChanged` now, as a switch of spaces does.
    void switchSpace();

    int queries() const { return queries_; }

    QSet<QString> fullScreenDisplays() override;
    NotificationCenter& notificationCenter() override { return center_; }

private:
    QSet<QString> displays_;
    NotificationCenter center_;
    int queries_ = 0;
};

} // namespace pilvo
