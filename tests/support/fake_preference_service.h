#pragma once

#include "platform/cached_preference_domain.h"

#include <QHash>

namespace pilvo {

/// An in-memory preference domain with the real one's semantics (see `CachedPreferenceDomain`):
/// the stored content stands for the file that every process shares, and the domain's reads
/// answer from its own cache until it synchronises.
class FakePreferenceDomain final : public CachedPreferenceDomain {
public:
    explicit FakePreferenceDomain(QString name) : CachedPreferenceDomain(std::move(name)) {}

    /// Replaces the stored content, as another process writing the domain would.
    void setStored(const QVariantMap& values);

    /// The stored content, as another process would read it.
    QVariantMap stored() const;

    /// The next `synchronize()` finds the store unreadable and unwritable: it answers false,
    /// pending changes stay pending and reads answer from them alone until a later one succeeds.
    void failNextSynchronize();

    /// How often the store was written.
    int writeCount() const;

    /// How often `synchronize()` was called.
    int synchronizeCount() const;

    bool synchronize() override;

protected:
    QVariantMap load() override;
    QVariantMap commit(const PreferenceChanges& changes) override;

private:
    void throwWhenFailing() const;

    mutable std::mutex mutex_;
    QVariantMap stored_;
    bool failNext_ = false;
    bool failing_ = false;
    int writes_ = 0;
    int synchronizations_ = 0;
};

/// Hands out fake domains, the same object for the same name.
class FakePreferenceService final : public PreferenceService {
public:
    std::shared_ptr<PreferenceDomain> domain(const QString& name) override { return fakeDomain(name); }

    /// The domain under its own type, for scripting.
    std::shared_ptr<FakePreferenceDomain> fakeDomain(const QString& name);

private:
    std::mutex mutex_;
    QHash<QString, std::shared_ptr<FakePreferenceDomain>> domains_;
};

} // namespace pilvo
