// The stack controller's reading of its folder: the load, applying its outcome, rendering it, the
// messages and the reload after a change of the folder.
#include "core/main_thread.h"
#include "model/folder_access_lease.h"
#include "model/folder_access_store.h"
#include "stacks/stack_artwork.h"
#include "stacks/stack_bubble_view.h"
#include "stacks/stack_button.h"
#include "stacks/stack_contents.h"
#include "stacks/stack_controller.h"
#include "stacks/stack_fan_view.h"
#include "stacks/stack_grid_view.h"
#include "stacks/stack_panel.h"
#include "stacks/stack_preferences.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <variant>

namespace pilvo {

// What one load carries from the main thread to the read queue and back. The queue writes `result`
// alone, and the main thread reads it after the hand-over, so no lock is needed.
struct StackController::Outcome {
    // The value of `generation_` when the load began.
    quint64 token = 0;
    std::variant<std::vector<StackEntry>, Error> result;
    // The selected entry's URL, not its index, because a reload can shift positions: index 2
    // becomes 3 when a new item sorts before it.
    std::optional<QString> rememberedURL;
    // Keeps the folder's access alive for the length of the read, even if the controller closes or
    // moves on.
    std::shared_ptr<FolderAccessLease> lease;
    StackSettings settings;
    // The grid's scroll position to restore; empty when no grid was shown or the loading message
    // replaced it.
    std::optional<int> scrollY;
};

namespace {

constexpr int messageWidth = 360;
constexpr int messageHeight = 185;
constexpr int deniedHeight = 215;

} // namespace

// Starts a read and returns at once; `apply` receives the outcome later on the main thread. It
// does nothing during a drag, and `dragEnded` reloads after a cancelled one.
void StackController::loadFolder(bool showLoading) {
    if (draggingFile_) {
        return;
    }
    // Supersedes earlier loads: if loads 5 and 6 overlap, the outcome of 5 is dropped whichever
    // finishes first.
    const quint64 token = ++generation_;
    // Looked up by the root, so subfolders share the settings of their stack.
    settings_ = deps_.preferences != nullptr ? deps_.preferences->settings(rootURL_) : StackSettings{};
    if (showLoading) {
        showMessage(loadingText, false, true);
    }
    std::shared_ptr<FolderAccessLease> lease;
    try {
        lease = deps_.folderAccess != nullptr ? deps_.folderAccess->lease(folder_) : nullptr;
    } catch (const Error& error) {
        // Failing to obtain a lease is shown as a plain failure, without the offer to grant
        // access.
        showLoadError(error, false);
        return;
    }
    // Without a stored lease the folder is read by its own path.
    if (!lease) {
        lease = std::make_shared<FolderAccessLease>(folder_);
    }
    accessLease_ = lease;
    std::optional<QString> remembered;
    if (selected_ && static_cast<std::size_t>(*selected_) < entries_.size()) {
        remembered = entries_[static_cast<std::size_t>(*selected_)].url;
    }
    std::optional<int> scrollY;
    if (QScrollArea* area = gridScrollArea(); !showLoading && area != nullptr) {
        scrollY = area->verticalScrollBar()->value();
    }
    auto outcome = std::make_shared<Outcome>(
        Outcome{token, std::vector<StackEntry>{}, remembered, lease, settings_, scrollY});
    // Copied out so that the read queue does not touch the controller, which may be deleted
    // meanwhile. The reader itself has to outlive the read.
    DirectoryReader* reader = deps_.directories;
    deps_.readQueue->async([self = QPointer(this), reader, outcome] {
        try {
            // Caught just below, so a missing reader takes the same route as a folder that cannot
            // be listed.
            if (reader == nullptr) {
                throw Error(QStringLiteral("Folders cannot be listed here."));
            }
            outcome->result = StackContents::load(*reader, outcome->lease->url(), outcome->settings);
        } catch (const Error& error) {
            outcome->result = error;
        }
        // Back on the main thread, where `self` can be tested and used without the controller
        // being deleted in between.
        dispatchToMain([self, outcome] {
            if (self) {
                self->apply(*outcome);
            }
        });
    });
}

// The end of a load: stores the entries, restores the selection and scroll position, chooses the
// mode, renders and starts watching. Outcomes of a closed stack or a superseded load are dropped.
void StackController::apply(const Outcome& outcome) {
    if (dismissed_ || generation_ != outcome.token) {
        return;
    }
    if (const Error* error = std::get_if<Error>(&outcome.result)) {
        // A grant can help only a folder that no remembered folder covers yet.
        showLoadError(*error, !outcome.lease->hasStop());
        return;
    }
    entries_ = std::get<std::vector<StackEntry>>(outcome.result);
    // The old index means nothing in the new list; if the remembered URL is gone, nothing is
    // selected.
    selected_.reset();
    for (std::size_t i = 0; outcome.rememberedURL && i < entries_.size(); ++i) {
        if (entries_[i].url == *outcome.rememberedURL) {
            selected_ = static_cast<int>(i);
            break;
        }
    }
    if (history_.empty()) {
        // Done at the root, and once per controller after a success. A failure is logged and
        // leaves the flag unset, so the next load of the root tries again.
        if (!rememberedAccess_ && deps_.folderAccess != nullptr) {
            try {
                deps_.folderAccess->remember(outcome.lease->url());
                rememberedAccess_ = true;
            } catch (const Error&) {
                log_.info(QStringLiteral("Folder is readable; bookmark could not be saved"));
            }
        }
        // Kept to the root, since the tile stands for that folder and not for a subfolder being
        // browsed.
        if (deps_.artwork != nullptr) {
            deps_.artwork->update(rootURL_, entries_, outcome.settings);
        }
        mode_ = StackContents::resolvedViewMode(outcome.settings.viewMode, static_cast<int>(entries_.size()),
                                                availableHeight());
    } else {
        // Subfolders are shown as a grid, whatever mode the settings request.
        mode_ = StackViewMode::grid;
    }
    log_.info(QStringLiteral("Stack opened mode=%1 count=%2").arg(rawValue(mode_)).arg(entries_.size()));
    render();
    if (QScrollArea* area = gridScrollArea(); outcome.scrollY && area != nullptr) {
        // The folder may have shrunk: a grid 900 high in a viewport of 400 scrolls to 500 at most,
        // so a remembered 620 becomes 500.
        const int limit = std::max(grid_->height() - area->viewport()->height(), 0);
        area->verticalScrollBar()->setValue(std::min(*outcome.scrollY, limit));
        grid_->realize();
    }
    // Follows the path that was read, and is reached after a successful load alone.
    watchDirectory(outcome.lease->url());
}

void StackController::render() {
    showingEntries_ = true;
    messageText_.clear();
    offersGrant_ = false;
    // Clears the old pointers first, so that `grid()` and `fan()` cannot both answer after a
    // change of mode.
    dropPresentation();
    if (entries_.empty()) {
        // Also sets `showingEntries_` back to false, so keys are not interpreted as if items were
        // shown.
        showMessage(emptyText, false, false);
        return;
    }
    switch (mode_) {
    case StackViewMode::fan:
        showFan();
        // The fan's cards are the only items that can be selected.
        if (selected_ && fan_ && static_cast<std::size_t>(*selected_) >= fan_->cards().size()) {
            selected_.reset();
        }
        break;
    case StackViewMode::list:
        showList();
        break;
    case StackViewMode::grid:
    // `apply` has already resolved the automatic mode; the case keeps the switch complete.
    case StackViewMode::automatic:
        showGrid();
        break;
    }
}

// Replaces the content with a bubble holding the text, and below it a progress bar or the grant
// button. The label, bar and button are children of the bubble and are deleted with it.
void StackController::showMessage(const QString& text, bool permissionError, bool loading) {
    showingEntries_ = false;
    dropPresentation();
    messageText_ = text;
    offersGrant_ = permissionError;
    const int height = permissionError ? deniedHeight : messageHeight;
    StackBubbleView* view = bubble(Size{messageWidth, static_cast<double>(height)});
    auto* label = new QLabel(text, view);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(13);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 217); background: transparent;"));
    // Centred in the width of 360, with 25 on either side of 310; the bar (150 + 60 + 150) and the
    // button (110 + 140 + 110) follow the same sum.
    label->setGeometry(25, permissionError ? 69 : 61, 310, 43);
    if (loading) {
        auto* spinner = new QProgressBar(view);
        // An empty range makes the bar a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setGeometry(150, 105, 60, 8);
    }
    if (permissionError) {
        const QPointer<StackController> self(this);
        auto* grant = new StackButton(
            QStringLiteral("Grant Access…"),
            [self] {
                if (!self || self->deps_.folderAccess == nullptr) {
                    return;
                }
                // Access is requested for the root even when a subfolder was refused. The answer
                // may come after the stack has closed or been deleted, hence both tests before
                // reloading.
                self->deps_.folderAccess->requestAccess(self->rootURL_, self->panel_.get(),
                                                        [self](bool granted) {
                                                            if (self && granted && !self->dismissed_) {
                                                                self->loadFolder(true);
                                                            }
                                                        });
            },
            view);
        grant->setGeometry(110, 118, 140, 28);
    }
    present(view, Size{messageWidth, static_cast<double>(height)}, std::nullopt);
}

void StackController::showLoadError(const Error& error, bool grantable) {
    log_.error(QStringLiteral("Stack load failed domain=%1 code=%2")
                   .arg(error.domain().value_or(QStringLiteral("Pilvo")))
                   .arg(error.code().value_or(0)));
    // Both conditions are needed: a refusal that a grant cannot help gets the plain failure text.
    if (isPermissionError(error) && grantable) {
        showMessage(deniedText, true, false);
    } else {
        showMessage(failedText, false, false);
    }
}

bool StackController::isPermissionError(const Error& error) {
    static const QString fileLayer = QStringLiteral("NSCocoaErrorDomain");
    if (error.is(fileLayer, 257) || error.is(fileLayer, 513) || error.is(posixErrorDomain, 1) ||
        error.is(posixErrorDomain, 13)) {
        return true;
    }
    // Walks down the chain of underlying errors, so a refusal wrapped in a more general error is
    // still recognised.
    return error.underlying() != nullptr && isPermissionError(*error.underlying());
}

void StackController::watchDirectory(const QString& path) {
    // Ends the previous watch and cancels a pending reload before the new watch begins.
    stopWatching();
    if (deps_.folders != nullptr) {
        const QPointer<StackController> self(this);
        directoryWatch_ = deps_.folders->watch(path, [self] {
            if (self) {
                self->folderChanged();
            }
        });
    }
}

void StackController::folderChanged() {
    // A reload now would replace content in use by a drag or an open menu.
    if (dismissed_ || isMenuTracking_ || draggingFile_) {
        return;
    }
    // Starts the delay afresh with each change, so the reload waits until the folder has been
    // quiet for 200 ms.
    refreshTimer_.start();
}

void StackController::stopWatching() {
    // The timer is stopped along with the watch, since a change already reported could still
    // trigger a reload afterwards.
    refreshTimer_.stop();
    directoryWatch_.reset();
}

} // namespace pilvo
