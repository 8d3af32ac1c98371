/*
 * Keeps card widgets only for the rows near the visible part of a grid whose own size covers all
 * entries. attach() ties realize() to the scroll bar; realize() asks the layout for the wanted
 * range, drops cards outside it and has makeCard() build the absent ones. The selection lives
 * here, not in the cards, so it survives their removal, and card callbacks are passed on with the
 * card's index.
 */
#include "stacks/stack_grid_view.h"

#include "stacks/stack_grid_layout.h"
#include "stacks/stack_item_view.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace pilvo {

StackGridView::StackGridView(std::vector<StackEntry> entries, int columns, const StackCardServices& services,
                             QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), columns_(std::max(columns, 1)), services_(services) {
    setAttribute(Qt::WA_TranslucentBackground);
    const Size size = StackGridLayout::gridSize(static_cast<int>(entries_.size()), columns_);
    setFixedSize(static_cast<int>(size.width), static_cast<int>(size.height));
}

StackGridView::~StackGridView() = default;

void StackGridView::setSelection(std::optional<int> selection) {
    selection_ = selection;
    // Only existing cards are updated; makeCard() applies selection_ to those built later. An
    // empty selection equals no key, so it deselects them all.
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
        it.value()->card().setSelected(selection_ == it.key());
    }
}

void StackGridView::attach(QScrollArea& area) {
    area_ = &area;
    // Passing this as the context ends the connection when the grid is destroyed.
    connect(area.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { realize(); });
    realize();
}

std::pair<double, double> StackGridView::visibleSpan() const {
    if (area_ == nullptr) {
        return {0, static_cast<double>(height())};
    }
    const double top = area_->verticalScrollBar()->value();
    return {top, top + area_->viewport()->height()};
}

void StackGridView::realize() {
    // Scrolling during a drag must not delete the card the drag started from. Afterwards, the next
    // scroll or realize() call brings the cards up to date.
    if (draggingFile_) {
        return;
    }
    const auto [top, bottom] = visibleSpan();
    const StackGridLayout::Range wanted =
        StackGridLayout::realized(top, bottom, columns_, static_cast<int>(entries_.size()));
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (!wanted.contains(it.key())) {
            // Deletion waits for the event loop, so the card is hidden at once.
            it.value()->hide();
            it.value()->deleteLater();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = wanted.first; i < wanted.end; ++i) {
        if (!cards_.contains(i)) {
            cards_.insert(i, makeCard(i));
        }
    }
}

StackItemView* StackGridView::makeCard(int index) {
    auto* view = new StackItemView(entries_[static_cast<std::size_t>(index)], services_, this);
    const Rect cell = StackGridLayout::cell(index, columns_);
    view->setGeometry(static_cast<int>(cell.minX()), static_cast<int>(cell.minY()),
                      static_cast<int>(cell.width()), static_cast<int>(cell.height()));
    StackCard& card = view->card();
    card.setSelected(selection_ == index);
    // The callbacks test this pointer because it becomes null once the grid is gone.
    const QPointer<StackGridView> self(this);
    card.onSelect = [self, index] {
        if (self && self->onSelect) {
            self->onSelect(index);
        }
    };
    card.onOpen = [self, index] {
        if (self && self->onOpen) {
            self->onOpen(index);
        }
    };
    card.onDragStarted = [self] {
        if (self) {
            self->draggingFile_ = true;
            if (self->onDragStarted) {
                self->onDragStarted();
            }
        }
    };
    card.onDragEnded = [self](Qt::DropAction action) {
        if (self) {
            // Cleared before the outer callback, so that a realize() called from there takes
            // effect.
            self->draggingFile_ = false;
            if (self->onDragEnded) {
                self->onDragEnded(action);
            }
        }
    };
    card.onPreview = [self] {
        if (self && self->onPreview) {
            self->onPreview();
        }
    };
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
    return view;
}

} // namespace pilvo
