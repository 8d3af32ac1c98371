#pragma once

#include "platform/preference_domain.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

namespace pilvo {

/// The program's user defaults: one preference domain with registered defaults that live in
/// memory only. Reads fall back to the registered value; writes go to the domain at once.
/// Thread-safe.
class UserDefaults {
public:
    explicit UserDefaults(std::shared_ptr<PreferenceDomain> domain);

    /// Adds `values` to the registration domain; existing registrations of other keys stay.
    void registerDefaults(const QVariantMap& values);

    /// The stored value, else the registered one, else none.
    std::optional<QVariant> object(const QString& key) const;

    /// Booleans as they are; numbers are true when non-zero; the texts "YES", "true" and "1" (any
    /// case) are true; anything else, or nothing, is false.
    bool boolValue(const QString& key) const;

    /// Numbers as they are, Booleans as 0 or 1, texts that parse as numbers; otherwise 0.
    double doubleValue(const QString& key) const;

    /// The value when it is text; otherwise none.
    std::optional<QString> stringValue(const QString& key) const;

    /// The value when it is data; otherwise none.
    std::optional<QByteArray> dataValue(const QString& key) const;

    /// Stores a property-list value (property_list.h); a null QVariant removes the key. Throws
    /// `Error` for a value of another type.
    void setValue(const QString& key, const QVariant& value);
    void removeValue(const QString& key);
    bool synchronize();

    PreferenceDomain& domain() { return *domain_; }

private:
    std::shared_ptr<PreferenceDomain> domain_;
    mutable std::mutex mutex_;
    QVariantMap registered_;
};

/// The program's own preference domain and fallback bundle identifier.
inline const QString programBundleIdentifier = QStringLiteral("com.quorvalen.Pilvo");

} // namespace pilvo
