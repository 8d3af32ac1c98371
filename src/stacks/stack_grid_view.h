#pragma once

#include "stacks/stack_card.h"
#include "stacks/stack_entry.h"

#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace pilvo {

class StackItemView;

/// The scrolling grid's content: fixed cells of 112 × 124 points, with card widgets only for the
/// rows near the visible part of its scroll area. Main thread only.
class StackGridView : public QWidget {
public:
    /// `columns` is at least 1.
    StackGridView(std::vector<StackEntry> entries, int columns, const StackCardServices& services,
                  QWidget* parent = nullptr);
    ~StackGridView() override;

    int columns() const { return columns_; }
    const std::vector<StackEntry>& entries() const { return entries_; }

    std::function<void(int index)> onSelect;
    std::function<void(int index)> onOpen;
    std::function<void()> onDragStarted;
    std::function<void(Qt::DropAction)> onDragEnded;
    std::function<void()> onPreview;

    /// The index drawn as selected; existing cards follow.
    void setSelection(std::optional<int> selection);
    std::optional<int> selection() const { return selection_; }

    /// Follows the scroll area's scrolling from now on and realises the cards once.
    void attach(QScrollArea& area);

    /// Creates the cards of the rows near the visible part and drops the others; nothing while a
    /// file is dragged out.
    void realize();

    /// The cards that exist, by index.
    const QMap<int, StackItemView*>& cards() const { return cards_; }

private:
    /// The part shown by the scroll area, or the whole grid outside one.
    std::pair<double, double> visibleSpan() const;
    StackItemView* makeCard(int index);

    std::vector<StackEntry> entries_;
    int columns_;
    StackCardServices services_;
    std::optional<int> selection_;
    QMap<int, StackItemView*> cards_;
    bool draggingFile_ = false;
    QScrollArea* area_ = nullptr;
};

} // namespace pilvo
