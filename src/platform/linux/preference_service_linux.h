#pragma once

#include "platform/linux/preference_domain_linux.h"

#include <QHash>
#include <mutex>

namespace pilvo {

/// The user's preference domains, one file each in `<home>/Library/Preferences`. Thread-safe.
class LinuxPreferenceService final : public PreferenceService {
public:
    /// The domains of the user whose home is `home`; by default the one that HOME names now.
    explicit LinuxPreferenceService(const QString& home = defaultHome());

    std::shared_ptr<PreferenceDomain> domain(const QString& name) override;

    /// The folder that holds the domains' files.
    const QString& folder() const { return folder_; }

    static QString defaultHome();

private:
    const QString folder_;
    std::mutex mutex_;
    QHash<QString, std::shared_ptr<LinuxPreferenceDomain>> domains_;
};

} // namespace pilvo
