#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace pilvo {

/// One preference domain of the current user ("com.apple.dock", the program's own domain, another
/// application's). Values are property-list values (see property_list.h). Several processes share
/// a domain; `synchronize()` makes this process's view current.
class PreferenceDomain {
public:
    virtual ~PreferenceDomain() = default;

    virtual const QString& name() const = 0;

    /// The value under `key`, or none.
    virtual std::optional<QVariant> value(const QString& key) = 0;

    /// Every key and value of the domain.
    virtual QVariantMap values() = 0;

    /// Sets `key` to `value`; none removes the key. A change that cannot be written yet stays
    /// pending and is written by the next `synchronize()`.
    virtual void setValue(const QString& key, const std::optional<QVariant>& value) = 0;

    /// Writes pending changes and rereads the domain; false when either fails.
    virtual bool synchronize() = 0;
};

/// Hands out the domains of the current user; the same object for the same name.
class PreferenceService {
public:
    virtual ~PreferenceService() = default;

    virtual std::shared_ptr<PreferenceDomain> domain(const QString& name) = 0;
};

} // namespace pilvo
