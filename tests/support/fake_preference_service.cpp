/*
 * Keeps the stored values in memory, apart from the cache in the base class. `load` and `commit`
 * reach them under the mutex, and a scripted failure makes both throw during one `synchronize`.
 * The service keeps one domain object per name.
 */
#include "support/fake_preference_service.h"

#include "core/error.h"

#include <cerrno>
#include <utility>

namespace pilvo {

void FakePreferenceDomain::setStored(const QVariantMap& values) {
    const std::lock_guard lock(mutex_);
    stored_ = values;
}

QVariantMap FakePreferenceDomain::stored() const {
    const std::lock_guard lock(mutex_);
    return stored_;
}

void FakePreferenceDomain::failNextSynchronize() {
    const std::lock_guard lock(mutex_);
    failNext_ = true;
}

int FakePreferenceDomain::writeCount() const {
    const std::lock_guard lock(mutex_);
    return writes_;
}

int FakePreferenceDomain::synchronizeCount() const {
    const std::lock_guard lock(mutex_);
    return synchronizations_;
}

bool FakePreferenceDomain::synchronize() {
    {
        // Released before the base class runs, because `load` and `commit` lock the same mutex,
        // which is not recursive.
        const std::lock_guard lock(mutex_);
        ++synchronizations_;
        // Uses up the request, so the following `synchronize` works again.
        failing_ = std::exchange(failNext_, false);
    }
    const bool result = CachedPreferenceDomain::synchronize();
    const std::lock_guard lock(mutex_);
    failing_ = false;
    return result;
}

// Callers must hold the mutex, which guards `failing_`.
void FakePreferenceDomain::throwWhenFailing() const {
    if (failing_) {
        throw Error::posix(EIO, QStringLiteral("fake preferences"));
    }
}

QVariantMap FakePreferenceDomain::load() {
    const std::lock_guard lock(mutex_);
    throwWhenFailing();
    return stored_;
}

QVariantMap FakePreferenceDomain::commit(const PreferenceChanges& changes) {
    const std::lock_guard lock(mutex_);
    throwWhenFailing();
    stored_ = applied(std::move(stored_), changes);
    ++writes_;
    return stored_;
}

std::shared_ptr<FakePreferenceDomain> FakePreferenceService::fakeDomain(const QString& name) {
    const std::lock_guard lock(mutex_);
    // Refers to the slot in the hash, so filling it below stores the new domain.
    std::shared_ptr<FakePreferenceDomain>& domain = domains_[name];
    if (!domain) {
        domain = std::make_shared<FakePreferenceDomain>(name);
    }
    return domain;
}

} // namespace pilvo
