#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>

class QLabel;

namespace pilvo {

/// The panel in which the user grants access to one folder: a folder chooser (never the desktop's
/// native one) that opens beside the requested folder and accepts only that folder, also when it
/// is reached through a symbolic link. Any other choice is refused with a message and the panel
/// stays open.
class FolderAccessPanel : public QFileDialog {
    Q_OBJECT

public:
    /// A panel for the folder at the standardised path `target`.
    FolderAccessPanel(QString target, QWidget* parent);

    const QString& target() const { return target_; }

    /// The explanation shown above the buttons.
    QString message() const;

    /// True when `path` names the requested folder once symbolic links are resolved.
    bool isRequestedFolder(const QString& path) const;

    /// The chosen folder, when it is the requested one.
    std::optional<QString> chosenFolder() const;

    void accept() override;

private:
    void refuse();

    QString target_;
    QLabel* message_;
};

} // namespace pilvo
