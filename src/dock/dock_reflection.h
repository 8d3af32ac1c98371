#pragma once

#include "core/work_queue.h"
#include "platform/image.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace pilvo {

/// The reflection of an icon on the shelf: the icon at 128 pixels wide and upside down, as it shows
/// below its tile. It is sharp where it meets the tile (its top row, the icon's bottom edge), fully
/// soft from 40 pixels down, and faded out completely 58 pixels from that edge.
struct DockReflection {
    static constexpr int width = 128;
    /// Blur standard deviations in pixels of the 128-pixel image.
    static constexpr double sharpRadius = 5;
    static constexpr double softRadius = 12;
    /// Distances from the edge that meets the tile, in pixels, over which the blend and the fade ramp.
    static constexpr double softRamp = 40;
    static constexpr double fadeRamp = 58;

    /// The reflection image (premultiplied ARGB32, 128 pixels wide, the icon's aspect), or a null image
    /// when the icon has no pixels.
    static QImage make(const QImage& icon);

    /// One reflection to make: the icon, a key of the caller's, and the result (null where `make`
    /// gives none).
    struct Request {
        QString key;
        ImageRef icon;
        QImage reflection;
    };

    /// `make` of each request's icon on `queue`, a few per job, so that a queue that is shut down
    /// waits for one job at most. Each job's requests go to `done` on the main thread.
    static void makeInBackground(WorkQueue& queue, std::vector<Request> requests,
                                 const std::function<void(std::vector<Request>)>& done);

    static constexpr std::size_t backgroundJobSize = 8;
};

} // namespace pilvo
