#include "dock/input/dock_drag_system.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace pilvo {

namespace {

/// Notes an Escape press. The toolkit's drag installs its own filter when the drag starts and
/// swallows the key, so this one is installed from inside the drag, where it runs first.
class EscapeWatch final : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            seen = true;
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
    EscapeWatch escape;
    QPointer<EscapeWatch> watch(&escape);
    QTimer::singleShot(0, &escape, [watch] {
        if (watch) {
            qApp->installEventFilter(watch);
        }
    });
    Outcome outcome;
    outcome.action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    qApp->removeEventFilter(&escape);
    const QPoint end = QCursor::pos();
    outcome.point = Point{double(end.x()), double(end.y())};
    outcome.buttonPressed = QGuiApplication::mouseButtons() != Qt::NoButton;
    outcome.endedByKey = escape.seen;
    drag->deleteLater();
    return outcome;
}

} // namespace pilvo
