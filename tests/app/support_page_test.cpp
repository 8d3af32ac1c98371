/*
 * Checks that showing the support page hands its address to the workspace, that a refusal leads to
 * a warning with the address to visit, and that an address which is no web page leads to neither.
 */
#include "app/support_page.h"
#include "support/fake_alerts.h"
#include "support/fake_workspace.h"
#include "support/qt_printing.h"

#include <gtest/gtest.h>

namespace pilvo {
namespace {

TEST(SupportPageTest, OpensThePageAndSaysWhereItIsWhenItCannot) {
    const QUrl page(QStringLiteral("https://example.com/pilvo/tip?from=menu"));
    FakeWorkspace workspace;
    FakeAlerts alerts;
    SupportPage support(page.toString(), workspace, &alerts);

    support.show();
    EXPECT_EQ(workspace.openedURLs(), std::vector<QUrl>{page});
    EXPECT_TRUE(alerts.shown().empty());

    // The same object is used again, so the failure must be noticed at each show and not only at
    // the first.
    workspace.setUnopenable(page);
    support.show();
    ASSERT_EQ(alerts.shown().size(), 1u);
    const Alert& shown = alerts.shown().front();
    EXPECT_EQ(shown.style, Alert::Style::warning);
    EXPECT_EQ(shown.messageText, QStringLiteral("Couldn’t Open the Support Page"));
    // The text drops the scheme but keeps the path and the query, so the user can type it as it
    // stands.
    EXPECT_EQ(shown.informativeText,
              QStringLiteral("Visit example.com/pilvo/tip?from=menu in your browser."));
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("OK")});
}

// The address is a setting of the build; only a web page is ever handed to the opener.
TEST(SupportPageTest, AnAddressThatIsNoWebPageOpensNothing) {
    // The last address has a web scheme but no host, so checking the scheme alone would not be
    // enough.
    for (const QString& address :
         {QString(), QStringLiteral("not an address"), QStringLiteral("file:///etc/passwd"),
          QStringLiteral("javascript:alert(1)"), QStringLiteral("https://")}) {
        FakeWorkspace workspace;
        FakeAlerts alerts;
        SupportPage(address, workspace, &alerts).show();
        EXPECT_TRUE(workspace.openedURLs().empty()) << address.toStdString();
        EXPECT_TRUE(alerts.shown().empty()) << address.toStdString();
    }
}

} // namespace
} // namespace pilvo
