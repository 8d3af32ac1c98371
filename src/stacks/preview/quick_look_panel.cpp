/*
 * Shows a stack entry in two stages: the icon page appears at once, and a job on the reader queue
 * replaces it with the picture or text when the read ends. A generation counter ties each read to
 * the request that began it; a later preview or a dismissal raises the counter, so an older result
 * is dropped on the main thread. Space, Escape and the close button share one path that hides the
 * window and then tells the stack.
 */
#include "stacks/preview/quick_look_panel.h"

#include "core/main_thread.h"
#include "platform/workspace.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

namespace pilvo {

namespace {

constexpr int iconSize = 128;
constexpr int nameSize = 15;
constexpr int textMargin = 12;

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QString describeLimit() {
    // With a limit of 524288 bytes the number shown is 512.
    return QObject::tr("Showing the first %1 KB.").arg(QuickLookContent::textLimit / 1024);
}

} // namespace

// Members are built in the order the class declares them, so iconPage_ and textPage_ exist before
// the labels and the text view that take them as parents.
QuickLookPanel::QuickLookPanel(Workspace& workspace, std::shared_ptr<WorkQueue> reader)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), workspace_(workspace),
      reader_(std::move(reader)), pages_(new QStackedLayout(this)), iconPage_(new QWidget(this)),
      icon_(centredLabel(iconPage_)), name_(centredLabel(iconPage_)), kind_(centredLabel(iconPage_)),
      image_(centredLabel(this)), textPage_(new QWidget(this)), text_(new QPlainTextEdit(textPage_)),
      truncation_(centredLabel(textPage_)) {
    setFocusPolicy(Qt::StrongFocus);
    auto* iconLayout = new QVBoxLayout(iconPage_);
    iconLayout->addStretch();
    iconLayout->addWidget(icon_);
    iconLayout->addWidget(name_);
    iconLayout->addWidget(kind_);
    iconLayout->addStretch();
    QFont nameFont = name_->font();
    nameFont.setPointSize(nameSize);
    nameFont.setBold(true);
    name_->setFont(nameFont);

    auto* textLayout = new QVBoxLayout(textPage_);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(text_);
    textLayout->addWidget(truncation_);
    text_->setReadOnly(true);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->document()->setDocumentMargin(textMargin);
    truncation_->setText(describeLimit());

    // The window keeps the keyboard, so that its keys reach the stack; the text still scrolls.
    for (QWidget* child : {static_cast<QWidget*>(text_), static_cast<QWidget*>(image_)}) {
        child->setFocusPolicy(Qt::NoFocus);
    }
    image_->setWordWrap(false);
    pages_->setContentsMargins(0, 0, 0, 0);
    // Each page takes the window's size: the hidden ones must not hold the window larger.
    for (QWidget* page : {iconPage_, static_cast<QWidget*>(image_), textPage_}) {
        page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        pages_->addWidget(page);
    }
}

QuickLookPanel::~QuickLookPanel() = default;

void QuickLookPanel::preview(const StackEntry& entry, QWindow* owner) {
    const std::uint64_t token = ++generation_;
    entry_ = entry;
    setWindowTitle(entry.title);
    winId(); // the native window, so that it can be kept above its owner
    // Owner and screen are set only as the window opens; when the selection moves while it shows,
    // both stay as they are.
    if (!isVisible()) {
        windowHandle()->setTransientParent(owner);
        if (owner != nullptr && owner->screen() != nullptr) {
            windowHandle()->setScreen(owner->screen());
        }
    }
    // Goes back to the icon page first, so that the previous entry's contents do not stay under
    // the new title while the read runs.
    showIcon(entry);
    QWidget::show();
    raise();
    activateWindow();

    // The job gets the path and size as copies, computed here, because it must not touch the
    // widget from the reader's thread. The guarded pointer is tested only back on the main thread,
    // where the panel may meanwhile have been destroyed, hidden or given another entry.
    reader_->async([path = entry.url, size = fit(), panel = QPointer<QuickLookPanel>(this), token] {
        QuickLookContent content = QuickLookContent::read(path, size);
        dispatchToMain([panel, token, content = std::move(content)] {
            if (panel && panel->isVisible() && panel->generation_ == token) {
                panel->showContent(content);
            }
        });
    });
}

void QuickLookPanel::dismiss() {
    // Makes a read still under way stale, so that its result cannot fill the window when it is
    // shown again.
    ++generation_;
    entry_.reset();
    hide();
}

std::optional<QString> QuickLookPanel::previewPath() const {
    if (!isVisible() || !entry_) {
        return std::nullopt;
    }
    return entry_->url;
}

void QuickLookPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        // Holding Space down would show and hide the window by turns.
        if (!event->isAutoRepeat()) {
            endByUser();
        }
        // Auto-repeats are accepted too: they are used up here without ending the preview.
        event->accept();
        return;
    }
    if (onKey && onKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickLookPanel::closeEvent(QCloseEvent* event) {
    // Refusing the close leaves the hiding to endByUser(), so the same window can serve the next
    // preview.
    event->ignore();
    endByUser();
}

void QuickLookPanel::endByUser() {
    dismiss();
    if (onDismissed) {
        // Called through a copy, so that the handler may replace or clear onDismissed while it
        // runs.
        const auto dismissed = onDismissed;
        dismissed();
    }
}

void QuickLookPanel::showIcon(const StackEntry& entry) {
    shownKind_ = QuickLookContent::Kind::icon;
    const ImageRef icon = workspace_.iconForFile(entry.url, iconSize);
    icon_->setPixmap(icon ? QPixmap::fromImage(*icon) : QPixmap());
    name_->setText(entry.title);
    kind_->setText(entry.kind);
    // A hidden label takes no room in the layout, where an empty one would.
    kind_->setVisible(!entry.kind.isEmpty());
    pages_->setCurrentWidget(iconPage_);
    place(iconWindowSize);
}

void QuickLookPanel::showContent(const QuickLookContent& content) {
    shownKind_ = content.kind;
    switch (content.kind) {
    case QuickLookContent::Kind::icon:
        // preview() has already put up the icon page, so there is nothing to switch.
        return;
    case QuickLookContent::Kind::image:
        image_->setPixmap(QPixmap::fromImage(content.image));
        pages_->setCurrentWidget(image_);
        place(content.image.size());
        return;
    case QuickLookContent::Kind::text:
        text_->setPlainText(content.text);
        truncation_->setVisible(content.truncated);
        pages_->setCurrentWidget(textPage_);
        place(textWindowSize);
        return;
    }
}

QRect QuickLookPanel::freeArea() const {
    const QScreen* shownOn = screen();
    return shownOn != nullptr ? shownOn->availableGeometry() : QRect(QPoint(0, 0), textWindowSize);
}

// A free area of 1920 by 1040 gives 1728 by 936.
QSize QuickLookPanel::fit() const {
    return (QSizeF(freeArea().size()) * screenShare).toSize();
}

// Width and height are limited separately: with a limit of 1728 by 600, the text size of 720 by
// 800 becomes 720 by 600. Pictures were already scaled for the fit() taken at the request.
void QuickLookPanel::place(const QSize& size) {
    QRect frame(QPoint(0, 0), size.boundedTo(fit()));
    frame.moveCenter(freeArea().center());
    setGeometry(frame);
}

} // namespace pilvo
