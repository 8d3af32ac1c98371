#pragma once

#include "core/logger.h"
#include "platform/alerts.h"
#include "platform/workspace.h"

#include <QString>
#include <QUrl>

namespace pilvo {

/// The maker's support page, opened in the user's browser through the workspace; an alert says
/// where to find it when it cannot be opened. Main thread only.
class SupportPage {
public:
    /// `address` is a web address; without `alerts` a failure is only logged.
    SupportPage(QString address, Workspace& workspace, AlertService* alerts);

    /// Opens the page; nothing when the address is no web address.
    void show();

    /// The alert shown when the page cannot be opened.
    static Alert failureAlert(const QUrl& page);

    /// The address set when the program was built.
    static QString builtAddress();

private:
    QString address_;
    Workspace& workspace_;
    AlertService* alerts_;
    Logger logger_;
};

} // namespace pilvo
