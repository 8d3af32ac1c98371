#pragma once

#include "core/error.h"
#include "platform/preference_domain.h"

#include <QMap>
#include <QSet>
#include <mutex>

namespace pilvo {

class Logger;

/// Changes to a domain that are not written yet: the new value per key, none for a removal.
using PreferenceChanges = QMap<QString, std::optional<QVariant>>;

/// What `load` and `commit` throw when the store exists but cannot be read.
class UnreadableStoreError : public Error {
public:
    explicit UnreadableStoreError(const Error& cause) : Error(cause) {}
};

/// A preference domain kept in a store that several processes share. Reads answer from a cache
/// loaded on first use and refreshed by `synchronize()` and by every successful write. A change
/// goes into the cache and is written at once by applying this process's pending changes to the
/// store's current content, so keys that other processes wrote meanwhile survive; a change that
/// cannot be written stays pending and is written by the next change, `synchronize()` or
/// `writeBeforeClosing()`.
///
/// A store that exists but cannot be read is an error of the domain, logged once: it reads as what
/// was read last (empty if nothing was) plus this process's changes, and nothing is written to it
/// until it has been read again. Changes made before the store was ever read do not replace what
/// it then turns out to hold under the same keys.
///
/// `setValue` throws `Error` for a key and value that property_list.h cannot store.
///
/// A name that cannot name a domain (see `isValidName`) gives a domain that stays empty: it keeps
/// no value, never touches a store, and its `synchronize()` answers false. All members are
/// thread-safe.
class CachedPreferenceDomain : public PreferenceDomain {
public:
    const QString& name() const override { return name_; }
    std::optional<QVariant> value(const QString& key) override;
    QVariantMap values() override;
    void setValue(const QString& key, const std::optional<QVariant>& value) override;
    bool synchronize() override;

    /// False for a name that would not stay one file name: empty, or holding "/", ".." or NUL.
    static bool isValidName(const QString& name);

    /// `content` with `changes` applied.
    static QVariantMap applied(QVariantMap content, const PreferenceChanges& changes);

protected:
    explicit CachedPreferenceDomain(QString name);

    /// The store's current content. Throws `Error` when it cannot be read or holds no dictionary.
    virtual QVariantMap load() = 0;

    /// Applies `changes` to the store's current content, writes the result and gives it back.
    /// Throws `Error` when it cannot, leaving the stored content as it was.
    virtual QVariantMap commit(const PreferenceChanges& changes) = 0;

    /// The log of preference storage.
    static const Logger& logger();

    /// Writes pending changes one last time; for the destructor of a derived class.
    void writeBeforeClosing();

private:
    bool writePending();
    bool reload();
    void noteUnreadable(const Error& error);
    void keepStoredValuesOfUnreadKeys(const QVariantMap& content);
    QVariantMap& cache();

    const QString name_;
    const bool valid_;
    std::mutex mutex_;
    std::optional<QVariantMap> cache_;
    PreferenceChanges pending_;
    bool unreadable_ = false;
    bool contentRead_ = false;
    QSet<QString> keysChangedUnread_;
};

} // namespace pilvo
