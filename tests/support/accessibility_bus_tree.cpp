/*
 * Copies the tree of accessible elements into plain nodes through blocking D-Bus calls. `connect`
 * asks the session bus for the address of the accessibility bus, and `applications` starts at the
 * registry's root, whose children are the applications. From there `read` fetches one element and
 * recurses over what `children` lists. A failed call yields an empty value instead of an error, so
 * an element that stops answering shows up as a node without name, role or children. `findNode`
 * searches the copy and needs no bus.
 */
#include "support/accessibility_bus_tree.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace pilvo {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Applies to each call, not to a whole walk. An element that never answers can cost `read` three
// calls, so 6 seconds.
constexpr int callTimeoutMilliseconds = 2000;

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, callTimeoutMilliseconds);
}

// Error replies, timeouts and replies without arguments all become an invalid variant, which
// callers see as empty text or as no list.
QVariant firstArgument(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().first()
               : QVariant();
}

} // namespace

std::optional<AccessibilityBusTree> AccessibilityBusTree::connect() {
    const QString address = firstArgument(call(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"),
                                               QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")))
                                .toString();
    if (address.isEmpty()) {
        return std::nullopt;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("pilvo-test-accessibility"));
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    return AccessibilityBusTree(bus);
}

AccessibilityBusTree::AccessibilityBusTree(QDBusConnection bus) : bus_(std::move(bus)) {}

std::vector<AccessibilityBusTree::Node> AccessibilityBusTree::applications(int depth) const {
    std::vector<Node> found;
    for (const Reference& application : children({registry, rootPath})) {
        found.push_back(read(application, depth));
    }
    return found;
}

AccessibilityBusTree::Node AccessibilityBusTree::read(const Reference& element, int depth) const {
    Node node;
    // `Get` wraps the property's value in a D-Bus variant, so it has to be unwrapped before it can
    // be read as text.
    const QDBusVariant name = qvariant_cast<QDBusVariant>(firstArgument(
        call(bus_, element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")})));
    node.name = name.variant().toString();
    node.role = firstArgument(call(bus_, element.service, element.path, accessibleInterface,
                                   QStringLiteral("GetRoleName")))
                    .toString();
    // Counts the levels still to read: with a depth of 2, the application's grandchildren arrive
    // with 0 and are not asked for their children.
    if (depth > 0) {
        for (const Reference& child : children(element)) {
            node.children.push_back(read(child, depth - 1));
        }
    }
    return node;
}

std::vector<AccessibilityBusTree::Reference> AccessibilityBusTree::children(const Reference& element) const {
    std::vector<Reference> references;
    const QVariant reply = firstArgument(
        call(bus_, element.service, element.path, accessibleInterface, QStringLiteral("GetChildren")));
    if (!reply.canConvert<QDBusArgument>()) {
        return references;
    }
    // Must stay const: the const overloads of `beginStructure` and its kin read a message, the
    // others write one.
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply);
    list.beginArray();
    while (!list.atEnd()) {
        Reference reference;
        QDBusObjectPath path;
        list.beginStructure();
        // The order is that of the fields in the message. The service is kept for each child, as
        // it may differ from the parent's.
        list >> reference.service >> path;
        list.endStructure();
        reference.path = path.path();
        references.push_back(reference);
    }
    list.endArray();
    return references;
}

// Checks a node, then everything below it, then its next sibling. The result points into `nodes`,
// so it is valid only while the caller keeps that vector unchanged.
const AccessibilityBusTree::Node* findNode(const std::vector<AccessibilityBusTree::Node>& nodes,
                                           const QString& role, const QString& name) {
    for (const AccessibilityBusTree::Node& node : nodes) {
        if (node.role == role && node.name == name) {
            return &node;
        }
        if (const AccessibilityBusTree::Node* below = findNode(node.children, role, name)) {
            return below;
        }
    }
    return nullptr;
}

} // namespace pilvo
