#pragma once

#include "dock/input/dock_drag_system.h"

#include <QWidget>
#include <functional>

namespace pilvo {

/// A drag the test scripts: `during` runs while the drag is under way (to send drag events to
/// views), and the drag then ends with `outcome`.
class FakeDragSystem final : public DockDragSystem {
public:
    std::function<void(QWidget& source, const QMimeData& data)> during;
    Outcome outcome;
    int runs = 0;

    Outcome run(QWidget& source, std::unique_ptr<QMimeData> data, const QImage&) override {
        ++runs;
        if (during) {
            during(source, *data);
        }
        return outcome;
    }
};

} // namespace pilvo
