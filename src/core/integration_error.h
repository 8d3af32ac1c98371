#pragma once

#include <QString>

namespace pilvo {

/// Posted on the default notification centre when a background failure needs the user's
/// attention; userInfo holds the text to show under `integrationErrorMessageKey`.
inline const QString integrationErrorNotification = QStringLiteral("PilvoIntegrationError");
inline const QString integrationErrorMessageKey = QStringLiteral("message");

/// Posts the integration-error notification with `message`.
void postIntegrationError(const QString& message);

} // namespace pilvo
