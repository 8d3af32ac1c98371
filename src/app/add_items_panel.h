#pragma once

#include <QFileDialog>
#include <QString>
#include <QUrl>
#include <vector>

namespace pilvo {

class DockModel;

/// The panel in which the user picks what to pin: applications, folders and files alike, several
/// at once, starting in /Applications (the home folder where that does not exist), never the
/// desktop's native dialog. Opening a chosen folder chooses it; double-clicking a folder still
/// goes into it.
class AddItemsPanel : public QFileDialog {
    Q_OBJECT
public:
    explicit AddItemsPanel(QWidget* parent = nullptr);

    /// Runs a panel modally and pins what was chosen, in the panel's order, at the end of the
    /// dock; a cancelled panel pins nothing.
    static void addItems(DockModel& model);

    /// What was chosen, in the panel's order; empty until the panel is accepted.
    const std::vector<QUrl>& chosenURLs() const { return chosen_; }

    void accept() override;

    static inline const QString startFolder = QStringLiteral("/Applications");

private:
    std::vector<QUrl> chosen_;
};

} // namespace pilvo
