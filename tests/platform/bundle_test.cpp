/*
 * Tests Bundle in two ways: bundles written to a temporary folder are read back through their
 * Info.plist, and Bundle values filled in by hand exercise the rules that depend on a few fields.
 * Reading gives an empty optional, not an exception, when no usable dictionary is found. The
 * lookup of an executable's bundle and the fallback of names use paths that the tests never
 * create, while the icon lookup needs real files.
 */
#include "platform/bundle.h"
#include "support/qt_printing.h"
#include "support/test_bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

class BundleTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // Returns the path of the bundle folder. The flag test calls this with the same name for each
    // row and relies on the new info taking the place of the old.
    QString make(const QString& name, const QVariantMap& info) {
        return makeTestBundle(folder_.path(), name, info);
    }

    QTemporaryDir folder_;
};

TEST_F(BundleTest, ReadsInfoPlist) {
    const QString path = make(QStringLiteral("Mail.app"),
                              {
                                  {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.mail")},
                                  {QStringLiteral("CFBundleName"), QStringLiteral("Mail")},
                                  {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Post & Mail")},
                                  {QStringLiteral("CFBundleExecutable"), QStringLiteral("mail")},
                                  {QStringLiteral("CFBundleIconFile"), QStringLiteral("Mail")},
                                  {QStringLiteral("LSUIElement"), true},
                              });
    // The added slash must not reach the result: the path is compared below with the one that has
    // no slash.
    const auto bundle = Bundle::read(path + QLatin1Char('/'));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->path, path);
    EXPECT_EQ(bundle->identifier, QStringLiteral("com.example.mail"));
    EXPECT_EQ(bundle->name, QStringLiteral("Mail"));
    EXPECT_EQ(bundle->executableName, QStringLiteral("mail"));
    EXPECT_EQ(bundle->iconFile, QStringLiteral("Mail"));
    // Both names are set and differ, which shows that the display name wins over the plain one.
    EXPECT_EQ(bundle->localizedName(), QStringLiteral("Post & Mail"));
    EXPECT_TRUE(bundle->isUIElement);
    // The key is absent from the dictionary above, and an absent flag reads as false.
    EXPECT_FALSE(bundle->isBackgroundOnly);
}

TEST_F(BundleTest, FlagsAcceptBooleansNumbersAndTexts) {
    // A flag may be stored as a boolean, a number or a text. The text "NO" is the telling row: a
    // test for mere non-emptiness would take it for true.
    const struct {
        QVariant value;
        bool expected;
    } cases[] = {
        {true, true},
        {false, false},
        {1, true},
        {0, false},
        {QStringLiteral("1"), true},
        {QStringLiteral("YES"), true},
        {QStringLiteral("true"), true},
        {QStringLiteral("NO"), false},
        {QStringLiteral("0"), false},
    };
    for (const auto& [value, expected] : cases) {
        const QString path = make(QStringLiteral("Flag.app"), {{QStringLiteral("LSBackgroundOnly"), value}});
        const auto bundle = Bundle::read(path);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->isBackgroundOnly, expected) << value.toString().toStdString();
    }
}

TEST_F(BundleTest, NoBundleWithoutAReadableDictionary) {
    // An ordinary bundle is made first so that the folders exist; then its Info.plist is
    // overwritten, leaving the unreadable contents as the only reason to fail.
    const QString garbage = make(QStringLiteral("Garbage.app"), {});
    QFile file(garbage + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a property list");
    file.close();
    // This file is a well-formed property list, but its root is an array, so there are no keys to
    // look up.
    const QString array = folder_.filePath(QStringLiteral("Array.app"));
    ASSERT_TRUE(QDir().mkpath(array + QStringLiteral("/Contents")));
    QFile arrayFile(array + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(arrayFile.open(QIODevice::WriteOnly));
    arrayFile.write(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
    arrayFile.close();

    EXPECT_EQ(Bundle::read(garbage), std::nullopt);
    EXPECT_EQ(Bundle::read(array), std::nullopt);
    EXPECT_EQ(Bundle::read(folder_.filePath(QStringLiteral("Missing.app"))), std::nullopt);
}

TEST(BundlePathTest, EnclosingBundleOfAnExecutable) {
    // The executable must lie directly in Contents/MacOS of a folder with the app suffix in either
    // case, and that folder needs a name before the suffix. Dots and doubled slashes are resolved
    // first: "MacOS/../MacOS//mail" becomes "MacOS/mail" and matches, whereas "MacOS/helpers/mail"
    // lies one level too deep.
    const struct {
        const char* executable;
        std::optional<QString> bundle;
    } cases[] = {
        {"/Applications/Mail.app/Contents/MacOS/mail", QStringLiteral("/Applications/Mail.app")},
        {"/Applications/Mail.APP/Contents/MacOS/mail", QStringLiteral("/Applications/Mail.APP")},
        {"/Applications/Mail.app/Contents/MacOS/../MacOS//mail", QStringLiteral("/Applications/Mail.app")},
        {"/Applications/Mail.app/Contents/MacOS/helpers/mail", std::nullopt},
        {"/Applications/Mail.app/Contents/Resources/mail", std::nullopt},
        {"/Applications/Mail/Contents/MacOS/mail", std::nullopt},
        {"/Applications/.app/Contents/MacOS/mail", std::nullopt},
        {"/usr/bin/sleep", std::nullopt},
    };
    for (const auto& [executable, bundle] : cases) {
        EXPECT_EQ(Bundle::pathForExecutable(QString::fromUtf8(executable)), bundle) << executable;
    }
}

TEST_F(BundleTest, IconFileIsLookedUpWithSuffixesInsideTheResources) {
    const QString path = make(QStringLiteral("Icons.app"), {});
    writeTestIcon(path, QStringLiteral("plain"), Qt::red);
    writeTestIcon(path, QStringLiteral("App.png"), Qt::red);
    writeTestIcon(path, QStringLiteral("Other.svg"), Qt::red);
    // The copy lies beside the bundle, exactly where "../../../outside.png" leads from Resources:
    // up to Contents, to Icons.app, then to the temporary folder. The row below thus has to fail
    // because the file is outside, not because it is absent.
    QFile::copy(path + QStringLiteral("/Contents/Resources/plain"),
                folder_.filePath(QStringLiteral("outside.png")));
    const QString resources = path + QStringLiteral("/Contents/Resources/");
    // A name is tried as written and also with an image suffix: "plain" matches directly, "App"
    // finds App.png and "Other" finds Other.svg.
    const struct {
        const char* iconFile;
        std::optional<QString> expected;
    } cases[] = {
        {"plain", resources + QStringLiteral("plain")},
        {"App", resources + QStringLiteral("App.png")},
        {"Other", resources + QStringLiteral("Other.svg")},
        {"Missing", std::nullopt},
        {"../../../outside.png", std::nullopt},
    };
    for (const auto& [iconFile, expected] : cases) {
        Bundle bundle;
        bundle.path = path;
        bundle.iconFile = QString::fromUtf8(iconFile);
        EXPECT_EQ(bundle.iconPath(), expected) << iconFile;
    }
}

TEST(BundleNameTest, LocalizedNameFallsBackToTheFolderName) {
    // The fields are filled from the weakest source to the strongest, so each new one must
    // override the last: the folder name without its suffix, then the name, then the display name.
    Bundle bundle;
    bundle.path = QStringLiteral("/Applications/Text Edit.app");
    EXPECT_EQ(bundle.localizedName(), QStringLiteral("Text Edit"));
    bundle.name = QStringLiteral("TextEdit");
    EXPECT_EQ(bundle.localizedName(), QStringLiteral("TextEdit"));
    bundle.displayName = QStringLiteral("Text");
    EXPECT_EQ(bundle.localizedName(), QStringLiteral("Text"));
}

} // namespace
} // namespace pilvo
