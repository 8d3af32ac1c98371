#pragma once

#include <QString>
#include <optional>

namespace pilvo {

/// An application bundle: a folder "*.app" with Contents/Info.plist, its executable in
/// Contents/MacOS and its resources in Contents/Resources.
struct Bundle {
    QString path;
    std::optional<QString> identifier;
    std::optional<QString> name;
    std::optional<QString> displayName;
    std::optional<QString> executableName;
    std::optional<QString> iconFile;
    bool isUIElement = false;
    bool isBackgroundOnly = false;

    /// Reads the bundle at `path`; none when there is no readable Info.plist.
    static std::optional<Bundle> read(const QString& path);

    /// The enclosing bundle of an executable in Contents/MacOS, or none.
    static std::optional<QString> pathForExecutable(const QString& executablePath);

    /// The icon file in Contents/Resources, trying the name as given and with ".png", ".icns"
    /// and ".svg" appended; none when no such file exists.
    std::optional<QString> iconPath() const;

    /// The name to show: the display name, else the name, else the folder name without ".app".
    QString localizedName() const;
};

} // namespace pilvo
