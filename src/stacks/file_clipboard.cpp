/*
 * Builds one clipboard payload that carries the same files in three formats, in the order given,
 * so that a receiving program can pick the one it understands.
 */
#include "stacks/file_clipboard.h"

#include <QClipboard>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace pilvo {

QMimeData* FileClipboard::mimeData(const QStringList& paths) {
    QList<QUrl> urls;
    QByteArray copiedFiles = QByteArrayLiteral("copy");
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        // The newline goes before each URL, so two files give three lines with no newline at the
        // end.
        copiedFiles += '\n' + url.toEncoded();
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(copiedFilesType, copiedFiles);
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

void FileClipboard::copy(const QStringList& paths, QClipboard& clipboard) {
    if (!paths.isEmpty()) {
        clipboard.setMimeData(mimeData(paths));
    }
}

} // namespace pilvo
