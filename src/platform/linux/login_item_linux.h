#pragma once

#include "platform/login_item.h"

#include <QString>

namespace pilvo {

/// The login item as an XDG autostart entry, `com.quorvalen.Pilvo.desktop` in the autostart
/// folder, written atomically. It counts as enabled while the file exists and is neither hidden
/// nor disabled.
class AutostartLoginItem final : public LoginItemService {
public:
    /// An entry in `autostartFolder` (made when missing) that starts `executablePath`.
    AutostartLoginItem(QString autostartFolder, QString executablePath);

    /// The login item of the user whose home is `home`: in `home/.config/autostart`.
    static QString autostartFolder(const QString& home);

    bool isEnabled() const override;
    void registerItem() override;
    void unregisterItem() override;

    const QString& entryPath() const { return entryPath_; }

    /// The Exec value that runs `executablePath` with no arguments, as written to the file: the
    /// path quoted, with `"`, `` ` ``, `$` and `\` escaped inside the quotes, `%` doubled, and the
    /// value's own escapes (`\\`, `\n`, `\t`, `\r`) applied last, so that no path makes the
    /// session run anything but that file.
    static QString execValue(const QString& executablePath);

    static constexpr const char* entryName = "com.quorvalen.Pilvo.desktop";

private:
    QString folder_;
    QString entryPath_;
    QString executablePath_;
};

} // namespace pilvo
