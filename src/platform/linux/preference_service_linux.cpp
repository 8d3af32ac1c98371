/*
 * Hands out one shared domain object per name, made at the first request and kept as long as the
 * service.
 */
#include "platform/linux/preference_service_linux.h"

#include "platform/file_system.h"

namespace pilvo {

LinuxPreferenceService::LinuxPreferenceService(const QString& home)
    : folder_(home + QStringLiteral("/Library/Preferences")) {}

QString LinuxPreferenceService::defaultHome() {
    return FileSystem::homeDirectory();
}

std::shared_ptr<PreferenceDomain> LinuxPreferenceService::domain(const QString& name) {
    const std::lock_guard lock(mutex_);
    // A new name gets a null entry here, filled before the lock is released.
    std::shared_ptr<LinuxPreferenceDomain>& domain = domains_[name];
    if (!domain) {
        domain = std::make_shared<LinuxPreferenceDomain>(name, folder_);
    }
    return domain;
}

} // namespace pilvo
