/*
 * Wraps the message in userInfo and posts it synchronously to the default centre's observers.
 */
#include "core/integration_error.h"

#include "core/notification_center.h"

namespace pilvo {

void postIntegrationError(const QString& message) {
    NotificationCenter::defaultCenter().post(integrationErrorNotification,
                                             {{integrationErrorMessageKey, message}});
}

} // namespace pilvo
