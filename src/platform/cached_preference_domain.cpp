/*
 * Keeps a preference domain as a cached map plus a queue of unwritten changes, both guarded by one
 * mutex. setValue() alters the cache, queues the change and tries to write at once; writePending()
 * hands the whole queue to commit() and takes the result as the new cache. reload() works the
 * other way, laying the queue over what load() returned. The private helpers run with the mutex
 * already held and must not lock it again, since it is not recursive. While the store is marked
 * unreadable, changes only collect in the queue.
 */
#include "platform/cached_preference_domain.h"

#include "core/error.h"
#include "core/logger.h"
#include "platform/property_list.h"

#include <QStringList>

namespace pilvo {

CachedPreferenceDomain::CachedPreferenceDomain(QString name)
    : name_(std::move(name)), valid_(isValidName(name_)) {
    if (!valid_) {
        logger().error(
            QStringLiteral("“%1” is not a valid preference domain name; it stays empty").arg(name_));
    }
}

const Logger& CachedPreferenceDomain::logger() {
    static const Logger log(programSubsystem, QStringLiteral("preferences"));
    return log;
}

bool CachedPreferenceDomain::isValidName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QLatin1String("..")) &&
           !name.contains(QChar(u'\0'));
}

QVariantMap CachedPreferenceDomain::applied(QVariantMap content, const PreferenceChanges& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value()) {
            content.insert(it.key(), *it.value());
        } else {
            content.remove(it.key());
        }
    }
    return content;
}

std::optional<QVariant> CachedPreferenceDomain::value(const QString& key) {
    const std::lock_guard lock(mutex_);
    const QVariantMap& content = cache();
    const auto found = content.find(key);
    return found == content.end() ? std::nullopt : std::optional(*found);
}

QVariantMap CachedPreferenceDomain::values() {
    const std::lock_guard lock(mutex_);
    return cache();
}

void CachedPreferenceDomain::setValue(const QString& key, const std::optional<QVariant>& value) {
    // Refused here rather than when written: a value that cannot be stored would otherwise stay
    // pending and make every later write of the domain fail.
    if (value && !PropertyList::isPropertyListValue(QVariantMap{{key, *value}})) {
        throw Error(QStringLiteral("The value for “%1” cannot be stored in the preferences.").arg(key));
    }
    if (!valid_) {
        return;
    }
    const std::lock_guard lock(mutex_);
    cache() = applied(std::move(cache()), {{key, value}});
    pending_.insert(key, value);
    // cache() has tried a load by now, so this flag is still false only when the store proved
    // unreadable.
    if (!contentRead_) {
        keysChangedUnread_.insert(key);
    }
    writePending();
}

bool CachedPreferenceDomain::synchronize() {
    if (!valid_) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    // writePending() refuses while the store is marked unreadable, so a reload has to clear the
    // mark first. The second reload picks up what other processes wrote, and runs even when the
    // write failed.
    if (unreadable_) {
        reload();
    }
    const bool written = writePending();
    const bool read = reload();
    return written && read;
}

// Has to run while the derived object still exists, because it reaches load() and commit(), which
// are pure virtual here.
void CachedPreferenceDomain::writeBeforeClosing() {
    const std::lock_guard lock(mutex_);
    if (pending_.isEmpty()) {
        return;
    }
    if (unreadable_) {
        reload();
    }
    if (!writePending()) {
        logger().error(QStringLiteral("Changes to the preferences “%1” are lost: %2")
                           .arg(name_, QStringList(pending_.keys()).join(QStringLiteral(", "))));
    }
}

bool CachedPreferenceDomain::writePending() {
    if (pending_.isEmpty()) {
        return true;
    }
    if (unreadable_) {
        return false;
    }
    try {
        cache_ = commit(pending_);
        // Reached only when commit() returned; if it throws, the changes stay queued for the next
        // attempt.
        pending_.clear();
        keysChangedUnread_.clear();
        return true;
    } catch (const UnreadableStoreError& error) {
        noteUnreadable(error);
        return false;
    } catch (const Error& error) {
        logger().error(
            QStringLiteral("Could not write the preferences “%1”: %2").arg(name_, error.message()));
        return false;
    }
}

bool CachedPreferenceDomain::reload() {
    QVariantMap content;
    bool read = true;
    try {
        content = load();
        if (unreadable_) {
            logger().info(QStringLiteral("The preferences “%1” can be read again").arg(name_));
            unreadable_ = false;
        }
        keepStoredValuesOfUnreadKeys(content);
    } catch (const UnreadableStoreError& error) {
        noteUnreadable(error);
        // What was read earlier stays in the cache; without it the queued changes stand alone.
        // contentRead_ is left as it was, so before a first read later changes are still noted in
        // keysChangedUnread_.
        if (!cache_) {
            cache_ = applied({}, pending_);
        }
        return false;
    } catch (const Error& error) {
        logger().error(QStringLiteral("Could not read the preferences “%1”: %2").arg(name_, error.message()));
        // Any other failure is treated as an empty store: the cache falls back to the queued
        // changes, which no longer give way to stored values.
        keysChangedUnread_.clear();
        read = false;
    }
    contentRead_ = true;
    cache_ = applied(std::move(content), pending_);
    return read;
}

void CachedPreferenceDomain::noteUnreadable(const Error& error) {
    if (!unreadable_) {
        logger().error(QStringLiteral("Could not read the preferences “%1”: %2; nothing is written to them "
                                      "until they can be read")
                           .arg(name_, error.message()));
        unreadable_ = true;
    }
}

// A change made before anything was read was made without knowing the stored value; the stored
// value wins.
void CachedPreferenceDomain::keepStoredValuesOfUnreadKeys(const QVariantMap& content) {
    QStringList kept;
    // If the store holds "size" as 1 and a change to 2 is queued, the change is dropped and 1
    // stays. A queued removal is dropped likewise, while a key the store lacks keeps its change.
    for (const QString& key : std::as_const(keysChangedUnread_)) {
        if (content.contains(key) && pending_.remove(key) > 0) {
            kept << key;
        }
    }
    keysChangedUnread_.clear();
    if (!kept.isEmpty()) {
        kept.sort();
        logger().error(
            QStringLiteral("Kept the stored values of %1 in the preferences “%2”: they were changed "
                           "before the preferences could be read")
                .arg(kept.join(QStringLiteral(", ")), name_));
    }
}

QVariantMap& CachedPreferenceDomain::cache() {
    if (!cache_) {
        if (valid_) {
            reload();
        } else {
            cache_.emplace();
        }
    }
    // reload() fills cache_ after a failed load too, so there is a map to return here.
    return *cache_;
}

} // namespace pilvo
