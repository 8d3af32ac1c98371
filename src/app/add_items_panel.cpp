#include "app/add_items_panel.h"

#include "model/dock_model.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pilvo {

AddItemsPanel::AddItemsPanel(QWidget* parent) : QFileDialog(parent) {
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    setFileMode(QFileDialog::ExistingFiles);
    setWindowTitle(QStringLiteral("Add to Pilvo"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    setDirectory(QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath());
}

void AddItemsPanel::addItems(DockModel& model) {
    AddItemsPanel panel;
    panel.setWindowModality(Qt::ApplicationModal);
    // The program has no window in front; the panel must come forward.
    panel.show();
    panel.raise();
    panel.activateWindow();
    if (panel.exec() != QDialog::Accepted) {
        return;
    }
    for (const QUrl& url : panel.chosenURLs()) {
        model.pin(url);
    }
}

// The toolkit's panel goes into a chosen folder instead of choosing it; here folders are chosen
// like files. Anything that does not exist is left to the toolkit, which says so.
void AddItemsPanel::accept() {
    const QStringList files = selectedFiles();
    const bool allExist = !files.isEmpty() && std::ranges::all_of(files, [](const QString& file) {
        return QFileInfo::exists(file);
    });
    if (!allExist) {
        QFileDialog::accept();
        return;
    }
    chosen_.clear();
    for (const QString& file : files) {
        chosen_.push_back(QUrl::fromLocalFile(file));
    }
    QDialog::accept();
}

} // namespace pilvo
