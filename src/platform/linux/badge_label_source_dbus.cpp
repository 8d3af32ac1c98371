/*
 * Turns launcher-entry signals from D-Bus into one text label per process. An update arrives in
 * update(), waits in its sender's pending list until the bus has told the sender's process id, and
 * then goes through apply() into that sender's entries. publishLabels() rebuilds the labels from
 * the entries of all identified senders and reports a change. Signals and answers arrive through
 * the event loop, so a sender can be gone before its process id is known.
 */
#include "platform/linux/badge_label_source_dbus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <algorithm>
#include <limits>
#include <utility>

namespace pilvo {

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString countKey = QStringLiteral("count");
const QString countVisibleKey = QStringLiteral("count-visible");

// Senders marshal the count as they like (int32, uint32, int64); only whole numbers count.
std::optional<qint64> countValue(const QVariant& value) {
    // A bool, a double or a text gives none, and so does a quint64 above 9223372036854775807,
    // which would turn negative as a qint64.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        return value.toULongLong() <= static_cast<quint64>(std::numeric_limits<qint64>::max())
                   ? std::optional<qint64>(value.toLongLong())
                   : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::unique_ptr<BadgeLabelSourceDBus> BadgeLabelSourceDBus::create() {
    return create(QDBusConnection::sessionBus());
}

std::unique_ptr<BadgeLabelSourceDBus> BadgeLabelSourceDBus::create(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        return nullptr;
    }
    std::unique_ptr<BadgeLabelSourceDBus> source(new BadgeLabelSourceDBus(bus));
    // When a subscription is refused, the source is destroyed here, and a subscription already
    // made ends with it.
    return source->subscribe() ? std::move(source) : nullptr;
}

BadgeLabelSourceDBus::BadgeLabelSourceDBus(QDBusConnection bus) : bus_(std::move(bus)) {}

// Empty service and path match any sender and any object, since each application emits the signal
// from its own. The signature "sa{sv}" keeps out updates of another shape, and the trailing
// QDBusMessage parameter tells update() who sent the signal.
bool BadgeLabelSourceDBus::subscribe() {
    // Departures are watched from the start, so that a sender that leaves is always noticed
    // after its last update.
    return bus_.connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                        SLOT(nameOwnerChanged(QString, QString, QString))) &&
           bus_.connect(QString(), QString(), interfaceName, updateMember, QStringLiteral("sa{sv}"), this,
                        SLOT(update(QString, QVariantMap, QDBusMessage)));
}

std::optional<QString> BadgeLabelSourceDBus::label(pid_t processIdentifier) const {
    const auto found = labels_.constFind(processIdentifier);
    return found == labels_.cend() ? std::nullopt : std::optional<QString>(*found);
}

void BadgeLabelSourceDBus::update(const QString& applicationURI, const QVariantMap& properties,
                                  const QDBusMessage& message) {
    const QString name = message.service();
    // Must be read before senders_[name] below, which inserts a missing sender. A sender that is
    // known but has no process id yet already has a question under way, so two quick first updates
    // wait in `pending` and cause one lookup.
    const bool known = senders_.contains(name);
    Sender& sender = senders_[name];
    if (!sender.processIdentifier) {
        sender.pending.push_back({applicationURI, properties});
        if (!known) {
            lookUpProcessIdentifier(name);
        }
        return;
    }
    apply(sender, {applicationURI, properties});
    publishLabels();
}

void BadgeLabelSourceDBus::lookUpProcessIdentifier(const QString& sender) {
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                       QStringLiteral("GetConnectionUnixProcessID"));
    call << sender;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The name is captured by copy because the answer comes after this method has returned. The
    // watcher is a child of the source, so no answer reaches a destroyed source.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, sender](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                // The bus answers with an unsigned number. Without the upper bound 4294967295
                // would become process id -1, and 0 names no single process.
                const bool valid = reply.isValid() && reply.value() >= 1 &&
                                   reply.value() <= static_cast<uint>(std::numeric_limits<pid_t>::max());
                processIdentifierArrived(
                    sender, valid ? std::optional<pid_t>(static_cast<pid_t>(reply.value())) : std::nullopt);
            });
}

void BadgeLabelSourceDBus::processIdentifierArrived(const QString& name,
                                                    std::optional<pid_t> processIdentifier) {
    const auto found = senders_.find(name);
    if (found == senders_.end()) {
        return; // it left the bus while the question was on its way
    }
    // Forgetting the sender also drops its waiting updates. Its next update finds no entry in
    // senders_ and so asks the bus again.
    if (!processIdentifier) {
        senders_.erase(found);
        return;
    }
    found->processIdentifier = processIdentifier;
    // The waiting updates are applied in the order of arrival, so a later one overrides an earlier
    // one. The exchange leaves `pending` empty; from now on update() applies directly.
    for (const PendingUpdate& update : std::exchange(found->pending, {})) {
        apply(*found, update);
    }
    publishLabels();
}

void BadgeLabelSourceDBus::apply(Sender& sender, const PendingUpdate& update) {
    // Makes room before a new URI is added: with 8 entries stored, the ninth URI replaces the
    // entry with the lowest `updated`. An update to a stored URI evicts nothing.
    if (!sender.entries.contains(update.applicationURI) && sender.entries.size() >= maximumEntriesPerSender) {
        sender.entries.erase(std::min_element(
            sender.entries.begin(), sender.entries.end(),
            [](const auto& left, const auto& right) { return left.second.updated < right.second.updated; }));
    }
    Entry& entry = sender.entries[update.applicationURI];
    // The counter is shared by all senders, so entries of different senders can be compared by
    // age. It is raised before use, so the first stamp is 1 and 0 stays free to mean "nothing
    // shown yet" in publishLabels().
    entry.updated = ++updateCounter_;
    // An update may carry only some properties; the others keep their last values.
    if (const std::optional<qint64> count = countValue(update.properties.value(countKey))) {
        entry.count = count;
    }
    if (const QVariant visible = update.properties.value(countVisibleKey);
        visible.typeId() == QMetaType::Bool) {
        entry.visible = visible.toBool();
    }
}

void BadgeLabelSourceDBus::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    // An empty new owner means that the name has left the bus. The signal comes for every name,
    // and remove() is false for those that never sent an update, which spares rebuilding the
    // labels.
    if (newOwner.isEmpty() && senders_.remove(name)) {
        publishLabels();
    }
}

void BadgeLabelSourceDBus::publishLabels() {
    // Of several visible entries of one process, the one updated last is shown.
    QHash<pid_t, QString> labels;
    QHash<pid_t, quint64> shownUpdate;
    for (const Sender& sender : std::as_const(senders_)) {
        if (!sender.processIdentifier) {
            continue;
        }
        const pid_t processIdentifier = *sender.processIdentifier;
        for (const auto& [uri, entry] : sender.entries) {
            // A process without a label yet gives 0 here, which is below every stamp. With visible
            // entries stamped 5 (count 2) and 9 (count 7), the label ends as "7" in whichever
            // order they are visited.
            if (entry.visible && entry.count && entry.updated > shownUpdate.value(processIdentifier)) {
                labels.insert(processIdentifier, QString::number(*entry.count));
                shownUpdate.insert(processIdentifier, entry.updated);
            }
        }
    }
    // An update that leaves all labels as they were causes no notification. labels_ is replaced
    // first, so a listener that calls label() from labelsChanged() reads the new text.
    if (labels != labels_) {
        labels_ = std::move(labels);
        labelsChanged();
    }
}

} // namespace pilvo
