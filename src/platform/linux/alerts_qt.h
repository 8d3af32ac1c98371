#pragma once

#include "platform/alerts.h"

namespace pilvo {

/// Alerts as application-modal message boxes, raised and activated before they run; the beep is
/// the display's bell.
class AlertsQt final : public AlertService {
public:
    int run(const Alert& alert) override;
    void beep() override;
};

} // namespace pilvo
