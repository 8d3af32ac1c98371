/*
 * Checks how pins are taken over from the system Dock's preferences, and which pins are used as a
 * fallback. A property list modelled on the Dock's is filled with the path of a temporary folder,
 * decoded and handed to the import, which must keep the entries that name existing local items.
 * Unusable entries are skipped one at a time, unlike a broken list in the pin codec, which is
 * rejected whole.
 */
#include "model/pin_printing.h"
#include "model/system_dock_pins.h"
#include "platform/property_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

using Kind = DockItem::Kind;

// The shape the system Dock writes, with @ROOT@ standing for the test's folder.
const char* const dockFixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>autohide</key><false/>
  <key>persistent-apps</key>
  <array>
    <dict><key>GUID</key><integer>1</integer><key>tile-type</key><string>file-tile</string>
      <key>tile-data</key><dict>
        <key>bundle-identifier</key><string>com.example.mail</string>
        <key>file-label</key><string>Mail</string>
        <key>file-data</key><dict>
          <key>_CFURLString</key><string>file://@ROOT@/Apps/Mail.app/</string>
          <key>_CFURLStringType</key><integer>15</integer></dict></dict></dict>
    <dict><key>tile-data</key><dict>
        <key>file-label</key><string>Gone</string>
        <key>file-data</key><dict><key>_CFURLString</key><string>@ROOT@/Apps/Gone.app</string></dict></dict></dict>
    <dict><key>tile-data</key><dict>
        <key>file-label</key><integer>4</integer>
        <key>file-data</key><dict><key>_CFURLString</key><string>@ROOT@/Apps/../Apps/Maps.app</string></dict></dict></dict>
    <dict><key>tile-data</key><string>not a map</string></dict>
    <dict><key>tile-data</key><dict><key>file-label</key><string>No data</string></dict></dict>
    <dict><key>tile-data</key><dict><key>file-data</key><dict><key>_CFURLString</key><integer>3</integer></dict></dict></dict>
  </array>
  <key>persistent-others</key>
  <array>
    <dict><key>tile-data</key><dict>
        <key>file-label</key><string>Web</string>
        <key>file-data</key><dict><key>_CFURLString</key><string>https://example.com/</string></dict></dict></dict>
    <dict><key>tile-data</key><dict>
        <key>file-label</key><string>Projects</string>
        <key>file-data</key><dict><key>_CFURLString</key><string>file://@ROOT@/Projects/</string></dict></dict></dict>
    <dict><key>tile-data</key><dict>
        <key>file-data</key><dict><key>_CFURLString</key><string>file://@ROOT@/My%20Notes.txt</string></dict></dict></dict>
    <dict><key>tile-data</key><dict>
        <key>file-label</key><string>Local</string>
        <key>file-data</key><dict><key>_CFURLString</key><string>file://localhost@ROOT@/Local/</string></dict></dict></dict>
    <dict><key>tile-data</key><dict>
        <key>file-label</key><string>Shared</string>
        <key>file-data</key><dict><key>_CFURLString</key><string>file://server@ROOT@/Local/</string></dict></dict></dict>
  </array>
</dict>
</plist>
)";

class SystemDockImport : public testing::Test {
protected:
    void SetUp() override {
        // Creates what the property list mentions under the root, apart from Gone.app, which must
        // be missing so that its entry is dropped.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Apps/Mail.app/Contents")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Apps/Maps.app")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Projects")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Local")));
        // The space matches "%20" in the list, so the file is found only if the URL is decoded.
        QFile notes(root.filePath(QStringLiteral("My Notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    }

    QString at(const QString& relative) const { return root.filePath(relative); }

    QTemporaryDir root;
};

TEST_F(SystemDockImport, ReadsPathsAndFileURLsThatExistInOrder) {
    // The path goes in as it is, so it must hold nothing that XML or a file URL would need
    // escaped.
    const QByteArray plist = QByteArray(dockFixture).replace("@ROOT@", root.path().toUtf8());
    const QVariantMap domain = PropertyList::decode(plist).toMap();

    const std::vector<Pin> pins = SystemDockPins::imported(domain);

    // Five of eleven entries remain, applications first. Mail's URL loses its scheme and trailing
    // slash. Maps is a plain path whose ".." is resolved, and its numeric label gives no title.
    // Both are directories on disk, yet the extension makes them applications. The three malformed
    // tiles after Maps are passed over. Among the others, the web address is dropped, and so is
    // the URL with the host "server", although the same path exists here; "localhost" counts as
    // this machine.
    EXPECT_EQ(pins, (std::vector<Pin>{
                        {at(QStringLiteral("Apps/Mail.app")), Kind::application, QStringLiteral("Mail")},
                        {at(QStringLiteral("Apps/Maps.app")), Kind::application, std::nullopt},
                        {at(QStringLiteral("Projects")), Kind::folder, QStringLiteral("Projects")},
                        {at(QStringLiteral("My Notes.txt")), Kind::file, std::nullopt},
                        {at(QStringLiteral("Local")), Kind::folder, QStringLiteral("Local")},
                    }));
}

TEST_F(SystemDockImport, ListsOfAnotherTypeCountAsEmpty) {
    // A string and a map stand where arrays belong. Both are treated like the absent keys of the
    // empty map below.
    const QVariantMap domain{{QStringLiteral("persistent-apps"), QStringLiteral("nothing")},
                             {QStringLiteral("persistent-others"), QVariantMap()}};
    EXPECT_TRUE(SystemDockPins::imported(domain).empty());
    EXPECT_TRUE(SystemDockPins::imported({}).empty());
}

// The test creates none of these paths, so the fallback has to go by whether an argument is
// present, not by a look at the disk.
TEST(SystemDockFallback, SafariOnlyWhenInstalledThenApplicationsAndDownloads) {
    const QString safari = QStringLiteral("/Applications/Safari.app");
    const QString downloads = QStringLiteral("/home/me/Downloads");
    const Pin applications{QStringLiteral("/Applications"), Kind::folder, std::nullopt};

    EXPECT_EQ(SystemDockPins::fallback(safari, downloads),
              (std::vector<Pin>{{safari, Kind::application, std::nullopt},
                                applications,
                                {downloads, Kind::folder, std::nullopt}}));
    // The Applications folder needs no argument, so the fallback is not empty even when both are
    // missing.
    EXPECT_EQ(SystemDockPins::fallback(std::nullopt, std::nullopt), std::vector<Pin>{applications});
}

} // namespace
} // namespace pilvo
