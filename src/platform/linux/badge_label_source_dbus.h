#pragma once

#include "platform/badge_label_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <map>
#include <memory>
#include <vector>

namespace pilvo {

/// Badge labels from the launcher-entry "Update" signal on D-Bus: an application sends its
/// launcher URI with "count" (int64) and "count-visible" (bool), and the label of its process is
/// the count while it is visible. The sender's process id comes from the bus; a sender's labels
/// go away when it leaves the bus. Main thread only.
class BadgeLabelSourceDBus final : public QObject, public BadgeLabelSource {
    Q_OBJECT

public:
    /// The source on the session bus; null when there is none.
    static std::unique_ptr<BadgeLabelSourceDBus> create();

    /// The source on `bus`; null when it is not connected or refuses the subscriptions.
    static std::unique_ptr<BadgeLabelSourceDBus> create(const QDBusConnection& bus);

    std::optional<QString> label(pid_t processIdentifier) const override;

    static inline const QString interfaceName = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString updateMember = QStringLiteral("Update");

    /// Launcher entries remembered per sender; a sender that publishes more loses its oldest.
    static constexpr std::size_t maximumEntriesPerSender = 8;

private Q_SLOTS:
    void update(const QString& applicationURI, const QVariantMap& properties, const QDBusMessage& message);
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Entry {
        std::optional<qint64> count;
        bool visible = false;
        quint64 updated = 0;
    };

    struct PendingUpdate {
        QString applicationURI;
        QVariantMap properties;
    };

    // One connection on the bus that sent updates, by its unique name.
    struct Sender {
        std::optional<pid_t> processIdentifier;
        std::vector<PendingUpdate> pending;
        std::map<QString, Entry> entries;
    };

    explicit BadgeLabelSourceDBus(QDBusConnection bus);
    bool subscribe();
    void lookUpProcessIdentifier(const QString& sender);
    void processIdentifierArrived(const QString& sender, std::optional<pid_t> processIdentifier);
    void apply(Sender& sender, const PendingUpdate& update);
    void publishLabels();

    QDBusConnection bus_;
    QHash<QString, Sender> senders_;
    QHash<pid_t, QString> labels_;
    quint64 updateCounter_ = 0;
};

} // namespace pilvo
