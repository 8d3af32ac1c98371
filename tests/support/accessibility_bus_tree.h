#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>
#include <vector>

namespace pilvo {

/// The accessibility tree as screen readers read it: over the session's accessibility bus, from
/// the registry of applications down. For tests that check what a program exposes from outside.
class AccessibilityBusTree {
public:
    struct Node {
        QString name;
        QString role;
        std::vector<Node> children;
    };

    /// Asks the session bus for the accessibility bus; none when the session has none.
    static std::optional<AccessibilityBusTree> connect();

    /// Every registered application with its elements down to `depth` levels below it.
    std::vector<Node> applications(int depth) const;

private:
    explicit AccessibilityBusTree(QDBusConnection bus);

    struct Reference {
        QString service;
        QString path;
    };

    Node read(const Reference& element, int depth) const;
    std::vector<Reference> children(const Reference& element) const;

    QDBusConnection bus_;
};

/// The first node in `nodes` or below them with `role` and `name`; null when there is none.
const AccessibilityBusTree::Node* findNode(const std::vector<AccessibilityBusTree::Node>& nodes,
                                           const QString& role, const QString& name);

} // namespace pilvo
