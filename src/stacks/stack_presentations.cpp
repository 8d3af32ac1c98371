// The stack controller's presentations: the fan, the grid, the list menu, the bubble around the
// grid and the messages, and placing the panel above the tile.
#include "core/main_thread.h"
#include "model/folder_access_lease.h"
#include "model/folder_access_store.h"
#include "platform/appearance.h"
#include "platform/screens.h"
#include "platform/workspace.h"
#include "stacks/stack_bubble_view.h"
#include "stacks/stack_button.h"
#include "stacks/stack_contents.h"
#include "stacks/stack_controller.h"
#include "stacks/stack_fan_layout.h"
#include "stacks/stack_fan_view.h"
#include "stacks/stack_grid_layout.h"
#include "stacks/stack_grid_view.h"
#include "stacks/stack_panel.h"
#include "stacks/stack_placement.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <variant>

namespace pilvo {

namespace {

// QFileInfo gives an empty name for a path ending in a slash, such as the root; the whole path
// then serves as the title.
QString lastComponent(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QRect qtRect(double x, double y, double w, double h) {
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

} // namespace

Rect StackController::visibleFrame() const {
    return StackPlacement::visibleFrame(anchor_, deps_.screens != nullptr ? deps_.screens->screens()
                                                                          : std::vector<ScreenInfo>{});
}

double StackController::availableHeight() const {
    return StackPlacement::availableHeight(anchor_, visibleFrame());
}

StackCardServices StackController::cardServices() {
    return StackCardServices{deps_.workspace, deps_.folderAccess, deps_.thumbnails,
                             deps_.copyFiles, deps_.runDrag,      {}};
}

// Builds the fan from a layout fitted to the room above the tile, ties its cards to the controller
// and hands the view to present(). A card's position in cards() is the index that select() and
// openEntry() receive.
void StackController::showFan() {
    const Rect visible = visibleFrame();
    const StackFanLayout layout = StackFanLayout::make(static_cast<int>(entries_.size()), availableHeight(),
                                                       anchor_.midX(), visible.midX());
    auto* view = new StackFanView(layout, entries_, cardServices());
    // The callbacks hold a QPointer, which turns null when the controller is destroyed, so a late
    // call from a view does nothing.
    const QPointer<StackController> self(this);
    for (std::size_t i = 0; i < view->cards().size(); ++i) {
        StackCard& card = *view->cards()[i];
        const int index = static_cast<int>(i);
        card.setSelected(selected_ == index);
        card.onSelect = [self, index] {
            if (self) {
                self->select(index);
            }
        };
        card.onOpen = [self, index] {
            if (self) {
                self->openEntry(index);
            }
        };
        card.onDragStarted = [self] {
            if (self) {
                self->dragStarted();
            }
        };
        card.onDragEnded = [self](Qt::DropAction action) {
            if (self) {
                self->dragEnded(action);
            }
        };
        card.onPreview = [self] {
            if (self) {
                self->quickLook();
            }
        };
    }
    auto* button = new StackButton(
        layout.buttonText,
        [self] {
            if (self) {
                self->openItem(self->folder_);
            }
        },
        view);
    button->makePlain(12, QFont::Medium);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; border-radius: 14px;"
                                         " background: rgba(26, 26, 26, 222); }"));
    const Rect& b = layout.button;
    button->setGeometry(qtRect(b.minX(), b.minY(), b.width(), b.height()));
    fan_ = view;
    present(view, layout.size, layout.iconOffset);
}

void StackController::showGrid() {
    const StackGridLayout layout =
        StackGridLayout::make(static_cast<int>(entries_.size()), visibleFrame().width(), availableHeight());
    StackBubbleView* view = bubble(layout.size);
    auto* area = new QScrollArea(view);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The viewport must not fill its own background, or it would cover the bubble behind it.
    area->viewport()->setAutoFillBackground(false);
    const Rect& s = layout.scrollFrame;
    area->setGeometry(qtRect(s.minX(), s.minY(), s.width(), s.height()));
    auto* grid = new StackGridView(entries_, layout.columns, cardServices());
    const QPointer<StackController> self(this);
    grid->onSelect = [self](int index) {
        if (self) {
            self->select(index);
        }
    };
    grid->onOpen = [self](int index) {
        if (self) {
            self->openEntry(index);
        }
    };
    grid->onDragStarted = [self] {
        if (self) {
            self->dragStarted();
        }
    };
    grid->onDragEnded = [self](Qt::DropAction action) {
        if (self) {
            self->dragEnded(action);
        }
    };
    grid->onPreview = [self] {
        if (self) {
            self->quickLook();
        }
    };
    grid->setSelection(selected_);
    area->setWidget(grid);
    grid_ = grid;
    present(view, layout.size, std::nullopt);
    // `area` is still alive even if present() rejected the view, because deleteLater() only acts
    // once control is back in the event loop.
    grid->attach(*area);
}

// Fills a menu at once but opens it from a block dispatched to the main thread, since exec()
// blocks in its own event loop until the menu closes. The panel is hidden meanwhile, and the menu
// deletes itself on closing.
void StackController::showList() {
    auto* menu = new QMenu(lastComponent(folder_));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    populate(*menu, entries_, folder_);
    menuFolders_.insert(menu, folder_);
    loadedMenus_.insert(menu);
    trackingMenu_ = menu;
    isMenuTracking_ = true;
    panel_->hide();
    // A changed `generation_` means this showing is outdated; the block then neither opens the
    // menu nor, after exec(), closes the controller.
    const quint64 token = generation_;
    const QPointer<StackController> self(this);
    dispatchToMain([self, menu = QPointer<QMenu>(menu), token] {
        if (!self || self->dismissed_ || self->generation_ != token || !menu) {
            return;
        }
        const QSize size = menu->sizeHint();
        // Puts the left edge 100 points left of the anchor's centre and the bottom 8 above its
        // top: a centre at 700, a top at 860 and a menu 300 high give (600, 552).
        const QPoint at(static_cast<int>(self->anchor_.midX() - 100),
                        static_cast<int>(self->anchor_.minY() - 8 - size.height()));
        menu->exec(at);
        // The event loop inside exec() may have destroyed the controller, so the pointer is tested
        // again before use.
        if (!self) {
            return;
        }
        self->isMenuTracking_ = false;
        if (self->generation_ == token) {
            self->close();
        }
    });
}

// Fills the top menu and, later, each submenu whose folder has been read. Subfolders are not read
// here: each gets a disabled placeholder row and loads through menuNeedsUpdate() when it is about
// to show, so only opened levels cost a directory read.
void StackController::populate(QMenu& menu, const std::vector<StackEntry>& entries, const QString& folder) {
    menu.clear();
    const QPointer<StackController> self(this);
    // Copies the path into the action, so the action does not depend on `entries`, which may be
    // gone by the time it is chosen.
    const auto opener = [self](const QString& path) {
        return [self, path] {
            if (self) {
                self->openItem(path);
            }
        };
    };
    if (entries.empty()) {
        menu.addAction(QStringLiteral("Empty Folder"))->setEnabled(false);
    }
    const std::size_t shown = std::min<std::size_t>(entries.size(), listLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        const StackEntry& entry = entries[i];
        QIcon icon;
        if (deps_.workspace != nullptr) {
            if (const ImageRef image = deps_.workspace->iconForFile(entry.url, 32)) {
                icon = QIcon(QPixmap::fromImage(*image));
            }
        }
        if (entry.isDirectory && !entry.isPackage) {
            QMenu* submenu = menu.addMenu(icon, entry.title);
            submenu->addAction(loadingText)->setEnabled(false);
            menuFolders_.insert(submenu, entry.url);
            activeSubmenus_.insert(submenu);
            connect(submenu, &QMenu::aboutToShow, this, [self, submenu] {
                if (self) {
                    self->menuNeedsUpdate(submenu);
                }
            });
        } else {
            connect(menu.addAction(icon, entry.title), &QAction::triggered, this, opener(entry.url));
        }
    }
    menu.addSeparator();
    const QString last = entries.size() <= static_cast<std::size_t>(listLimit)
                             ? QStringLiteral("Open in Finder")
                             : QStringLiteral("Show All %1 Items in Finder").arg(entries.size());
    connect(menu.addAction(last), &QAction::triggered, this, opener(folder));
}

// Reads a submenu's folder on the read queue and fills the menu back on the main thread. The menu
// is marked loaded before the read starts, so showing it again neither starts a second read nor
// retries a failed one.
void StackController::menuNeedsUpdate(QMenu* menu) {
    if (loadedMenus_.contains(menu) || !menuFolders_.contains(menu)) {
        return;
    }
    loadedMenus_.insert(menu);
    const QString folder = menuFolders_.value(menu);
    // The lease is captured by both blocks below, which keeps it alive through the read and until
    // the result is handled. If none can be had, the folder's own path is read.
    std::shared_ptr<FolderAccessLease> lease;
    try {
        lease = deps_.folderAccess != nullptr ? deps_.folderAccess->lease(folder) : nullptr;
    } catch (const Error&) {
        lease = nullptr;
    }
    const QString path = lease ? lease->url() : folder;
    // Settings are copied and the reader pointer taken on this thread, so the queued block does
    // not touch the controller's members. The reader is a plain pointer and must outlive the read.
    const StackSettings settings = settings_;
    DirectoryReader* reader = deps_.directories;
    const QPointer<StackController> self(this);
    deps_.readQueue->async([self, reader, lease, path, settings, folder, menu = QPointer<QMenu>(menu)] {
        // Stays empty when the read fails or there is no reader; an empty folder gives an empty
        // list instead, which populate() shows as Empty Folder.
        std::optional<std::vector<StackEntry>> entries;
        try {
            if (reader != nullptr) {
                entries = StackContents::load(*reader, path, settings);
            }
        } catch (const Error&) {
            entries.reset();
        }
        dispatchToMain([self, lease, folder, menu, entries = std::move(entries)] {
            // By now the menu may have been deleted or dropped from `activeSubmenus_`, or the
            // stack dismissed; the result is then discarded.
            if (!self || !menu || !self->activeSubmenus_.contains(menu.data()) || self->dismissed_) {
                return;
            }
            if (entries) {
                self->populate(*menu, *entries, folder);
                return;
            }
            menu->clear();
            connect(menu->addAction(QStringLiteral("Open in Finder…")), &QAction::triggered, self.data(),
                    [self, folder] {
                        if (self) {
                            self->openItem(folder);
                        }
                    });
        });
    });
}

// Builds what surrounds the content and leaves the middle free for the caller to fill. The label
// and buttons are children of the view and go with it.
StackBubbleView* StackController::bubble(Size size) {
    const QSize qsize(static_cast<int>(size.width), static_cast<int>(size.height));
    auto* view = new StackBubbleView(qsize);
    const int w = qsize.width();
    const int h = qsize.height();
    auto* title = new QLabel(view);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Leaves 46 points free on either side, which clears the back button ending at 12 + 32 = 44
    // and keeps the title centred.
    title->setGeometry(46, 12, w - 92, 22);
    title->setText(QFontMetrics(titleFont).elidedText(lastComponent(folder_), Qt::ElideMiddle, w - 92));
    const QPointer<StackController> self(this);
    if (!history_.empty()) {
        auto* back = new StackButton(
            QStringLiteral("‹"),
            [self] {
                if (self) {
                    self->goBack();
                }
            },
            view);
        back->makePlain(28, QFont::Light);
        back->setAccessibleName(QStringLiteral("Back"));
        back->setGeometry(12, 8, 32, 30);
    }
    auto* open = new StackButton(
        QStringLiteral("Open in Finder"),
        [self] {
            if (self) {
                self->openItem(self->folder_);
            }
        },
        view);
    open->makePlain(12);
    open->setAccessibleName(QStringLiteral("Open %1 in Finder").arg(lastComponent(folder_)));
    open->setGeometry(24, h - 47, w - 48, 26);
    return view;
}

// Takes over `view` in either case: the panel owns it, or it is deleted later when the stack was
// dismissed.
void StackController::present(QWidget* view, Size size, std::optional<double> iconOffset) {
    if (dismissed_) {
        view->deleteLater();
        return;
    }
    const Rect frame = StackPlacement::panelFrame(anchor_, size, iconOffset, visibleFrame());
    if (auto* bubbleView = dynamic_cast<StackBubbleView*>(view)) {
        // The arrow is measured from the panel's final left edge, as the screen's side may have
        // pushed the panel: with the anchor's centre at 100 and a panel 400 wide at x 8, the arrow
        // points at 92, not at the middle, 200.
        bubbleView->setArrowX(anchor_.midX() - frame.minX());
    }
    const bool reduceMotion = deps_.appearance != nullptr && deps_.appearance->reduceMotion();
    panel_->present(view, frame, reduceMotion);
}

} // namespace pilvo
