/*
 * Checks how DesktopOpener reveals an item: through the file manager service on D-Bus if there is
 * one, otherwise by passing the URL of the containing folder to a function given to it. A private
 * bus and a recording function stand in for the desktop, so each test can see which of the two
 * routes was taken.
 */
#include "platform/linux/desktop_opener.h"
#include "private_bus.h"
#include "support/event_wait.h"
#include "support/qt_printing.h"
#include "support/required_services.h"

#include <QDBusConnection>
#include <QObject>
#include <gtest/gtest.h>

namespace pilvo {

// The desktop's file manager service as a peer on the test's bus.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    // The unused text parameter has to stay, since Qt matches an incoming call to a slot by its
    // argument types.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

namespace {

class DesktopOpenerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(busDaemonStarted(bus.address())); }

    DesktopOpener opener(QDBusConnection connection) {
        // The function captures the fixture and reports success without opening anything.
        return DesktopOpener(std::move(connection), [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }

    PrivateBus bus;
    std::vector<QUrl> opened;
    const QString item = QStringLiteral("/home/me/Documents/Report 1.txt");
};

TEST_F(DesktopOpenerTest, RevealAsksTheFileManagerServiceToShowTheItem) {
    QDBusConnection peer = bus.connect(QStringLiteral("file-manager"));
    FileManagerService service;
    // The object is registered before the name, so whoever finds the service on the bus can
    // already call it.
    ASSERT_TRUE(peer.registerObject(DesktopOpener::objectPath, &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(peer.registerService(DesktopOpener::serviceName));

    opener(bus.connect(QStringLiteral("dock"))).reveal(item);
    // The service lives in this same process, so the call is only delivered while the event loop
    // runs.
    ASSERT_TRUE(waitUntil([&] { return !service.shown.isEmpty(); }));
    EXPECT_EQ(service.shown, QStringList{QUrl::fromLocalFile(item).toString()});
    EXPECT_TRUE(opened.empty());
}

TEST_F(DesktopOpenerTest, WithoutTheServiceRevealOpensTheFolderThatHoldsTheItem) {
    opener(bus.connect(QStringLiteral("dock"))).reveal(item);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector{QUrl::fromLocalFile(QStringLiteral("/home/me/Documents"))});

    opened.clear();
    // Without a bus there is no reply to wait for, so the fallback must have run by the time
    // reveal returns; hence no waitUntil here.
    opener(QDBusConnection(QString())).reveal(item);
    EXPECT_EQ(opened, std::vector{QUrl::fromLocalFile(QStringLiteral("/home/me/Documents"))})
        << "no bus at all";
}

} // namespace
} // namespace pilvo

#include "desktop_opener_test.moc"
