#include "dock/input/dock_drag_system.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace pilvo {

namespace {

/// Notes how the drag ends: an Escape press, and where the button was released. The toolkit's drag
/// installs its own filter when the drag starts and swallows both, so this one is installed from
/// inside the drag, where it runs first.
class EndWatch final : public QObject {
public:
    bool escaped = false;
    /// The release's global position; the pointer may have moved on by the time the drag returns.
    std::optional<QPointF> released;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            escaped = true;
        } else if (event->type() == QEvent::MouseButtonRelease && !released) {
            released = static_cast<QMouseEvent*>(event)->globalPosition();
        }
        return QObject::eventFilter(watched, event);
    }
};

constexpr int dragImageSize = 64;

} // namespace

DockDragSystem::Outcome ToolkitDragSystem::run(QWidget& source, std::unique_ptr<QMimeData> data,
                                               const QImage& image) {
    auto* drag = new QDrag(&source);
    drag->setMimeData(data.release());
    if (!image.isNull()) {
        const qreal scale = source.devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(image.scaled(QSize(dragImageSize, dragImageSize) * scale,
                                                         Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(scale);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(dragImageSize / 2, dragImageSize / 2));
    }
    EndWatch ending;
    QPointer<EndWatch> watch(&ending);
    QTimer::singleShot(0, &ending, [watch] {
        if (watch) {
            qApp->installEventFilter(watch);
        }
    });
    Outcome outcome;
    outcome.action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    qApp->removeEventFilter(&ending);
    const QPointF end = ending.released.value_or(QPointF(QCursor::pos()));
    outcome.point = Point{end.x(), end.y()};
    outcome.buttonPressed = QGuiApplication::mouseButtons() != Qt::NoButton;
    outcome.endedByKey = ending.escaped;
    drag->deleteLater();
    return outcome;
}

} // namespace pilvo
