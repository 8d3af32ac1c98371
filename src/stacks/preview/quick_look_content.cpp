#include "stacks/preview/quick_look_content.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace pilvo {

namespace {

std::optional<QuickLookContent> readImage(const QString& path, const QSize& fit) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    QSize size = reader.size();
    // A picture stored on its side is fitted as it will be shown, upright.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize upright = turned ? size.transposed() : size;
    if (upright.isValid() && (upright.width() > fit.width() || upright.height() > fit.height())) {
        const QSize scaled = upright.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
    }
    QuickLookContent content;
    content.kind = QuickLookContent::Kind::image;
    content.image = reader.read();
    if (content.image.isNull()) {
        return std::nullopt;
    }
    return content;
}

// UTF-8 unless a byte-order mark says otherwise; bytes that are no valid text in that encoding
// are read as Latin-1. A character cut at the end of a long file's beginning is dropped.
QString decode(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    QString text = decoder(bytes);
    if (!decoder.hasError()) {
        return text;
    }
    return QString::fromLatin1(bytes);
}

std::optional<QuickLookContent> readText(const QString& path) {
    if (!QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain"))) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(QuickLookContent::textLimit + 1);
    QuickLookContent content;
    content.kind = QuickLookContent::Kind::text;
    content.truncated = bytes.size() > QuickLookContent::textLimit;
    bytes.truncate(QuickLookContent::textLimit);
    content.text = decode(bytes);
    return content;
}

} // namespace

QuickLookContent QuickLookContent::read(const QString& path, const QSize& fit) {
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    if (auto image = readImage(path, fit)) {
        return *std::move(image);
    }
    if (auto text = readText(path)) {
        return *std::move(text);
    }
    return {};
}

} // namespace pilvo
