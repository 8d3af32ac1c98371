/*
 * Builds small application bundles on disk for tests: the folders, a property list written as XML
 * by hand, an optional executable and PNG icons. File problems are reported as test failures, not
 * through return values.
 */
#include "support/test_bundle.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace pilvo {

namespace {

const QString executableKey = QStringLiteral("CFBundleExecutable");

QString xmlValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("<integer>%1</integer>").arg(value.toLongLong());
    default:
        // Other types, a double for example, also end up here and are written as their text.
        return QStringLiteral("<string>%1</string>").arg(value.toString().toHtmlEscaped());
    }
}

QByteArray infoPlist(const QVariantMap& info) {
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n");
    for (auto entry = info.constBegin(); entry != info.constEnd(); ++entry) {
        // Both texts go into one `arg` call, which fills the places in a single pass; a key that
        // itself contains "%2" is therefore kept as it is.
        xml += QStringLiteral("<key>%1</key>%2\n").arg(entry.key().toHtmlEscaped(), xmlValue(entry.value()));
    }
    xml += QStringLiteral("</dict></plist>\n");
    return xml.toUtf8();
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this function,
// and the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

QString makeTestBundle(const QString& folder, const QString& name, const QVariantMap& info,
                       const QString& program) {
    const QString bundle = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    EXPECT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources")));
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(info));
    if (info.contains(executableKey)) {
        const QString executable = testBundleExecutable(bundle, info);
        // `QFile::copy` does not overwrite, so making the same bundle twice in one folder fails
        // the test here.
        EXPECT_TRUE(QFile::copy(program, executable));
        EXPECT_TRUE(
            QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    return bundle;
}

void writeTestIcon(const QString& bundle, const QString& fileName, QColor color, int pixelSize) {
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32);
    image.fill(color);
    // The image is saved as PNG whatever the extension of `fileName`. The Resources folder must
    // already exist, since saving creates no folders.
    EXPECT_TRUE(image.save(bundle + QStringLiteral("/Contents/Resources/") + fileName, "PNG"));
}

QString testBundleExecutable(const QString& bundle, const QVariantMap& info) {
    // Without the key in `info` this gives the folder path with a trailing slash.
    return bundle + QStringLiteral("/Contents/MacOS/") + info.value(executableKey).toString();
}

} // namespace pilvo
