/*
 * Checks the support address, asks the workspace to open it, and falls back to an alert, or to a
 * log line when there is no alert service.
 */
#include "app/support_page.h"

namespace pilvo {

SupportPage::SupportPage(QString address, Workspace& workspace, AlertService* alerts)
    : address_(std::move(address)), workspace_(workspace), alerts_(alerts),
      logger_(programSubsystem, QStringLiteral("lifecycle")) {}

void SupportPage::show() {
    const QUrl page(address_, QUrl::StrictMode);
    // Strict parsing does not correct a malformed address, and an empty one is invalid too; the
    // host check also guarantees the "//" that `failureAlert` cuts off.
    if (!page.isValid() || page.host().isEmpty() ||
        (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http"))) {
        logger_.error(QStringLiteral("The support page address is no web address: %1").arg(address_));
        return;
    }
    if (workspace_.open(page)) {
        return;
    }
    const Alert alert = failureAlert(page);
    if (alerts_ == nullptr) {
        logger_.error(alert.messageText + QLatin1Char(' ') + alert.informativeText);
        return;
    }
    alerts_->run(alert);
}

Alert SupportPage::failureAlert(const QUrl& page) {
    // For host `host` and path `/help`, the URL without its scheme is `//host/help`, and the user
    // reads `host/help`.
    const QString withoutScheme =
        page.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo).mid(2); // past the "//"
    return {.messageText = QStringLiteral("Couldn’t Open the Support Page"),
            .informativeText = QStringLiteral("Visit %1 in your browser.").arg(withoutScheme)};
}

QString SupportPage::builtAddress() {
    // The macro must expand to a string literal, or this does not compile.
    return QStringLiteral(PILVO_SUPPORT_PAGE);
}

} // namespace pilvo
