#pragma once

#include "core/geometry.h"

#include <QImage>
#include <QMimeData>
#include <Qt>
#include <memory>
#include <optional>

class QWidget;

namespace pilvo {

/// The window system's side of a drag started in the dock: it carries the data to wherever the
/// user drops it and reports how the drag ended.
class DockDragSystem {
public:
    struct Outcome {
        /// What the destination did; `Qt::IgnoreAction` when nothing accepted the drop.
        Qt::DropAction action = Qt::IgnoreAction;
        /// The pointer at the end, in global coordinates (y down); none when unknown.
        std::optional<Point> point;
        /// A mouse button was still held at the end.
        bool buttonPressed = false;
        /// Escape ended the drag.
        bool endedByKey = false;
    };

    virtual ~DockDragSystem() = default;

    /// Drags `data` out of `source`, showing `image`; returns once the drag ended. Other programs
    /// are offered copy and link only, so none of them can move the dragged file itself.
    virtual Outcome run(QWidget& source, std::unique_ptr<QMimeData> data, const QImage& image) = 0;
};

/// The toolkit's drag (XDND on X11), with the end point where the button was released (else the
/// pointer when the drag ends), the buttons read when it ends, and Escape seen among the drag's
/// key events.
class ToolkitDragSystem final : public DockDragSystem {
public:
    Outcome run(QWidget& source, std::unique_ptr<QMimeData> data, const QImage& image) override;
};

} // namespace pilvo
