/*
 * Asks the user for one particular folder and reports through a completion whether access to it
 * was remembered. FolderAccessStore::requestAccess() opens the panel and returns at once; the
 * answer arrives when the panel finishes. accept() lets the panel finish only with the requested
 * folder, after which the store remembers it. The completion is shared by the panel's handler and
 * a possible failure alert, and whichever holds it last guarantees an answer.
 */
#include "model/folder_access_panel.h"

#include "model/folder_access_error.h"
#include "model/folder_access_store.h"
#include "platform/file_system.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <utility>

namespace pilvo {

namespace {

const QString panelTitle = QStringLiteral("Allow Folder Access");
const QString acceptTitle = QStringLiteral("Allow Access");

// Calls the completion exactly once: with the given answer, or with false when the panel goes
// away without finishing.
class CompletionOnce {
public:
    explicit CompletionOnce(std::function<void(bool)> completion) : completion_(std::move(completion)) {}
    ~CompletionOnce() { operator()(false); }
    CompletionOnce(const CompletionOnce&) = delete;
    CompletionOnce& operator=(const CompletionOnce&) = delete;

    void operator()(bool granted) {
        if (completion_) {
            // The member is emptied before the call, so a nested call or the destructor finds
            // nothing left to run.
            std::exchange(completion_, nullptr)(granted);
        }
    }

private:
    std::function<void(bool)> completion_;
};

// The alert's handler holds the completion, so the caller hears false only once the user has
// dismissed the message.
void showFailure(const Error& error, QWidget* window, const std::shared_ptr<CompletionOnce>& completion) {
    auto* alert =
        new QMessageBox(QMessageBox::Critical, panelTitle, error.message(), QMessageBox::Ok, window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(alert, &QDialog::finished, alert, [completion] { (*completion)(false); });
    alert->open();
}

} // namespace

FolderAccessPanel::FolderAccessPanel(QString target, QWidget* parent)
    : QFileDialog(parent), target_(std::move(target)), message_(new QLabel(this)) {
    const QFileInfo info(target_);
    // The grid layout used further down belongs to Qt's own dialog, so the native one is ruled out
    // before anything else is set.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    setFileMode(QFileDialog::Directory);
    setWindowTitle(panelTitle);
    setLabelText(QFileDialog::Accept, acceptTitle);
    // Opens the parent with the folder selected in it: for "/a/b" the panel shows "/a" and selects
    // "b".
    setDirectory(info.path());
    selectFile(info.fileName());
    message_->setText(
        QStringLiteral("Choose “%1” to let Pilvo remember access to this folder.").arg(info.fileName()));
    message_->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(message_, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QString FolderAccessPanel::message() const {
    return message_->text();
}

// Both sides are resolved, so with "/a/link" pointing to "/a/real" either path is accepted for the
// other.
bool FolderAccessPanel::isRequestedFolder(const QString& path) const {
    return FileSystem::resolvedStandardPath(FileSystem::standardPath(path)) ==
           FileSystem::resolvedStandardPath(target_);
}

std::optional<QString> FolderAccessPanel::chosenFolder() const {
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty() || !isRequestedFolder(chosen.first())) {
        return std::nullopt;
    }
    return chosen.first();
}

void FolderAccessPanel::accept() {
    if (!chosenFolder()) {
        // Returning without the base call keeps the panel open and sends no finished signal, so
        // the completion keeps waiting.
        refuse();
        return;
    }
    QFileDialog::accept();
}

void FolderAccessPanel::refuse() {
    auto* box = new QMessageBox(QMessageBox::Warning, panelTitle,
                                FolderAccessError::invalidFolder().message(), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // open() does not block; the box deletes itself when closed.
    box->open();
}

void FolderAccessStore::requestAccess(const QString& path, QWidget* window,
                                      std::function<void(bool)> completion) {
    auto* panel = new FolderAccessPanel(FileSystem::standardPath(path), window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Shared because the handler must be copyable. If the panel is destroyed together with its
    // window and never finishes, the last reference goes with it and the completion gets false.
    auto once = std::make_shared<CompletionOnce>(std::move(completion));
    // The weak pointer expires with the store, so a panel that finishes later reports false
    // instead of calling into a destroyed object.
    std::weak_ptr<FolderAccessStore*> store = self_;
    QObject::connect(panel, &QDialog::finished, panel, [panel, window, store, once](int result) {
        const std::shared_ptr<FolderAccessStore*> alive = store.lock();
        // The folder is checked again because accepting and finishing are separate steps, and
        // links are resolved anew each time.
        if (!alive || result != QDialog::Accepted || !panel->chosenFolder()) {
            (*once)(false);
            return;
        }
        // The grant is stored under the requested path, not the chosen one: a folder chosen through
        // a link must be found by the lease for the folder that was asked for.
        try {
            (*alive)->remember(panel->target());
            (*once)(true);
        } catch (const Error& error) {
            showFailure(error, window, once);
        }
    });
    panel->open();
    panel->raise();
    panel->activateWindow();
}

} // namespace pilvo
