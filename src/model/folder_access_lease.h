#pragma once

#include <QString>
#include <functional>

namespace pilvo {

/// A path to read through while the lease lives. A lease of a remembered folder ends the access
/// started for it when the last holder lets go, on whichever thread that happens.
class FolderAccessLease {
public:
    /// A lease of `url`; `stop`, when set, runs once when the lease is destroyed.
    explicit FolderAccessLease(QString url, std::function<void()> stop = {});
    ~FolderAccessLease();
    FolderAccessLease(const FolderAccessLease&) = delete;
    FolderAccessLease& operator=(const FolderAccessLease&) = delete;

    const QString& url() const { return url_; }

    /// True when destroying the lease ends an access.
    bool hasStop() const { return static_cast<bool>(stop_); }

private:
    QString url_;
    std::function<void()> stop_;
};

} // namespace pilvo
