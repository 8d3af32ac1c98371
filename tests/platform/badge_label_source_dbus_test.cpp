/*
 * Checks how launcher entry updates sent over D-Bus become one badge label per process, using a
 * private bus with separate listener and sender connections. An update travels from sendUpdate()
 * over the bus to the source, which traces it to the sending process. Most tests send from this
 * same process, so the label appears under getpid(). Sending only queues a message; tests
 * therefore wait for a label and compare the recorded changes to see which updates counted.
 */
#include "platform/linux/badge_label_source_dbus.h"
#include "private_bus.h"
#include "support/event_wait.h"
#include "support/required_services.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pilvo {
namespace {

// One named connection to a bus, closed when it goes.
class BusConnection {
public:
    BusConnection(const QString& address, QString name)
        : name_(std::move(name)), connection_(QDBusConnection::connectToBus(address, name_)) {}
    ~BusConnection() { close(); }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    QDBusConnection& get() { return connection_; }
    /// The connection closes only when no object refers to it any more.
    void close() {
        // The own handle is let go first, because disconnecting by name drops only the reference
        // that Qt keeps under that name. A second call finds nothing left to close, so a test may
        // close early and leave the rest to the destructor.
        connection_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name_);
    }

private:
    // Declared before the connection, which is opened under this name during construction.
    QString name_;
    QDBusConnection connection_;
};

// The interface can be replaced so that a test can send an update the source must not take.
bool sendUpdate(QDBusConnection& bus, const QString& uri, const QVariantMap& properties,
                const QString& interface = BadgeLabelSourceDBus::interfaceName) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/example/launcherentry"), interface,
                                                     BadgeLabelSourceDBus::updateMember);
    signal << uri << properties;
    // True means that the message was queued, not that the source has seen it.
    return bus.send(signal);
}

const QString mailURI = QStringLiteral("application://mail.desktop");
const QString countKey = QStringLiteral("count");
const QString visibleKey = QStringLiteral("count-visible");

class BadgeLabelSourceDBusTest : public testing::Test {
protected:
    void SetUp() override {
        bus_ = std::make_unique<PrivateBus>();
        ASSERT_TRUE(busDaemonStarted(bus_->address()));
        listener_ = std::make_unique<BusConnection>(bus_->address(), QStringLiteral("badge-listener"));
        sender_ = std::make_unique<BusConnection>(bus_->address(), QStringLiteral("badge-sender"));
        // The source works on the listener's connection, while updates come from the other one and
        // really cross the bus.
        source_ = BadgeLabelSourceDBus::create(listener_->get());
        ASSERT_NE(source_, nullptr);
        // The bus handles one connection's messages in order: once this answer is back, the
        // source's subscriptions are in place and no update sent from now on is missed.
        ASSERT_EQ(listener_->get()
                      .call(QDBusMessage::createMethodCall(
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")))
                      .type(),
                  QDBusMessage::ReplyMessage);
        // Set last, so changes_ holds only what the test itself causes. The label is read inside
        // the callback, which shows that it is already up to date when the change is told.
        source_->setOnChange([this] { changes_.push_back(source_->label(getpid())); });
    }

    void TearDown() override {
        // The source goes before the listener, whose connection can close only once nothing else
        // refers to it. The bus itself is a member and outlives all three.
        source_.reset();
        sender_.reset();
        listener_.reset();
    }

    bool waitForLabel(pid_t pid, const std::optional<QString>& expected) {
        return waitUntil([&] { return source_->label(pid) == expected; });
    }

    // The URI stays the same, so repeated calls update one entry instead of adding new ones.
    bool send(const QVariantMap& properties) { return sendUpdate(sender_->get(), mailURI, properties); }

    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<BusConnection> listener_;
    std::unique_ptr<BusConnection> sender_;
    std::unique_ptr<BadgeLabelSourceDBus> source_;
    /// This process's label after every change notification.
    std::vector<std::optional<QString>> changes_;
};

TEST_F(BadgeLabelSourceDBusTest, VisibleCountBecomesTheLabelOfTheSendersProcess) {
    ASSERT_TRUE(send({{countKey, qlonglong(5)}, {visibleKey, true}}));
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("5")));
    // Neither number can be the id of a sending process, so neither may get a label.
    EXPECT_EQ(source_->label(0), std::nullopt);
    EXPECT_EQ(source_->label(-1), std::nullopt);
}

TEST_F(BadgeLabelSourceDBusTest, PartialUpdatesKeepTheOtherProperty) {
    // A count alone shows nothing. The label 7 appears only once the entry is made visible, with
    // the count kept from this update.
    ASSERT_TRUE(send({{countKey, qlonglong(7)}}));
    ASSERT_TRUE(send({{visibleKey, true}}));
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("7")));
    ASSERT_TRUE(send({{visibleKey, false}}));
    ASSERT_TRUE(waitForLabel(getpid(), std::nullopt));
    // Changes a hidden entry and so causes no notification: five updates lead to three recorded
    // changes.
    ASSERT_TRUE(send({{countKey, qlonglong(9)}}));
    ASSERT_TRUE(send({{visibleKey, true}}));
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("9")));
    EXPECT_EQ(changes_,
              (std::vector<std::optional<QString>>{QStringLiteral("7"), std::nullopt, QStringLiteral("9")}));
}

TEST_F(BadgeLabelSourceDBusTest, IgnoresMalformedUpdatesAndRepeats) {
    ASSERT_TRUE(send({{countKey, qlonglong(1)}, {visibleKey, true}}));
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("1")));

    // None of the next five messages may count: a foreign interface, a number in place of the
    // properties, a count given as text, a count given as a fraction, and a visibility that is no
    // boolean.
    ASSERT_TRUE(sendUpdate(sender_->get(), mailURI, {{countKey, qlonglong(66)}},
                           QStringLiteral("org.example.Other")));
    QDBusMessage wrongArguments =
        QDBusMessage::createSignal(QStringLiteral("/com/example/launcherentry"),
                                   BadgeLabelSourceDBus::interfaceName, BadgeLabelSourceDBus::updateMember);
    wrongArguments << mailURI << qlonglong(77);
    ASSERT_TRUE(sender_->get().send(wrongArguments));
    ASSERT_TRUE(send({{countKey, QStringLiteral("12")}}));
    ASSERT_TRUE(send({{countKey, 12.0}}));
    // Were this 0 taken for false, the label would vanish and changes_ would hold an empty entry.
    ASSERT_TRUE(send({{visibleKey, 0}}));
    ASSERT_TRUE(send({{countKey, 3}})); // a 32-bit count is a count
    // The same count again, now in 64 bits, must not be told a second time.
    ASSERT_TRUE(send({{countKey, qlonglong(3)}}));
    ASSERT_TRUE(send({{countKey, qlonglong(4)}}));
    // The messages arrive in order, so once 4 shows, all the earlier ones have been dealt with and
    // the list of changes is complete.
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("4")));
    EXPECT_EQ(changes_, (std::vector<std::optional<QString>>{QStringLiteral("1"), QStringLiteral("3"),
                                                             QStringLiteral("4")}));
}

TEST_F(BadgeLabelSourceDBusTest, LatestVisibleEntryOfAProcessIsShown) {
    const QString chatURI = QStringLiteral("application://chat.desktop");
    // The mail entry stays visible with 1 underneath. The chat entry, shown later, covers it with
    // 2, and hiding the chat brings the 1 back.
    ASSERT_TRUE(send({{countKey, qlonglong(1)}, {visibleKey, true}}));
    ASSERT_TRUE(sendUpdate(sender_->get(), chatURI, {{countKey, qlonglong(2)}, {visibleKey, true}}));
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("2")));
    ASSERT_TRUE(sendUpdate(sender_->get(), chatURI, {{visibleKey, false}}));
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("1")));
}

TEST_F(BadgeLabelSourceDBusTest, SenderWithTooManyEntriesLosesItsOldest) {
    const auto uri = [](std::size_t index) {
        return QStringLiteral("application://app%1.desktop").arg(index);
    };
    // One more than a sender may keep. With a limit of 3, the counts 1 to 4 would be sent, the
    // label would read 4 and the entry with count 1 would be gone.
    const std::size_t sent = BadgeLabelSourceDBus::maximumEntriesPerSender + 1;
    for (std::size_t index = 0; index < sent; ++index) {
        ASSERT_TRUE(
            sendUpdate(sender_->get(), uri(index), {{countKey, qlonglong(index + 1)}, {visibleKey, true}}));
    }
    ASSERT_TRUE(waitForLabel(getpid(), QString::number(sent)));
    // Starts at 1 because entry 0 is the one expected to be dropped. If it were still held it
    // would be visible, and its label 1 would come back at the end.
    for (std::size_t index = 1; index < sent; ++index) {
        ASSERT_TRUE(sendUpdate(sender_->get(), uri(index), {{visibleKey, false}}));
    }
    // The first entry was dropped, so hiding all the others leaves no label behind.
    EXPECT_TRUE(waitForLabel(getpid(), std::nullopt));
}

TEST_F(BadgeLabelSourceDBusTest, LabelsGoWhenTheSenderLeavesTheBus) {
    ASSERT_TRUE(send({{countKey, qlonglong(5)}, {visibleKey, true}}));
    ASSERT_TRUE(waitForLabel(getpid(), QStringLiteral("5")));
    // No update hides the entry; the connection's departure from the bus alone has to clear the
    // label.
    sender_->close();
    EXPECT_TRUE(waitForLabel(getpid(), std::nullopt));
}

TEST_F(BadgeLabelSourceDBusTest, LabelBelongsToTheSendingProcessNotTheListener) {
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A separate program, whose path the build supplies, sends the update, so sender and listener
    // have different process ids. It gets the bus address as its argument, and its error output is
    // passed through to the test's.
    sender.start(QStringLiteral(PILVO_BADGE_LABEL_SENDER), {bus_->address()});
    ASSERT_TRUE(sender.waitForStarted());
    const pid_t senderPID = pid_t(sender.processId());

    EXPECT_TRUE(waitForLabel(senderPID, QStringLiteral("42")));
    // The source listens in this process, so a label here would mean that it was credited to the
    // receiver.
    EXPECT_EQ(source_->label(getpid()), std::nullopt);

    sender.closeWriteChannel(); // the sender quits, and its connection with it
    EXPECT_TRUE(waitForLabel(senderPID, std::nullopt));
    // The wait for the label runs the event loop, which may have seen the sender end already.
    EXPECT_TRUE(sender.state() == QProcess::NotRunning || sender.waitForFinished());
}

TEST(BadgeLabelSourceDBus, NoBusGivesNoSource) {
    const QString name = QStringLiteral("badge-nowhere");
    // Connecting fails because there is no socket at this path. The name is given back at the end,
    // as Qt can keep it registered after a failed attempt.
    QDBusConnection nowhere =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name);
    EXPECT_EQ(BadgeLabelSourceDBus::create(nowhere), nullptr);
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
} // namespace pilvo
