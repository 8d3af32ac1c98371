#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

namespace pilvo {

/// A picture that a panel draws itself and shows in its window without the toolkit's painting,
/// which clears what it repaints and waits for the window system on every frame. The picture keeps
/// what was drawn into it; each frame redraws the part that changed and shows that part. The
/// window's own toolkit painting must stay off (its updates disabled) while a surface shows.
/// Main thread only.
class PanelSurface {
public:
    virtual ~PanelSurface() = default;

    /// The picture to draw the next frame into: premultiplied ARGB32 of `devicePixels`, the window's
    /// size in device pixels, its content kept from the frames before (transparent when the size
    /// changed). Waits while the window system may still be reading the frame shown before. Null
    /// when no picture of that size can be made; the caller then draws nothing this frame.
    virtual QImage* beginFrame(QSize devicePixels) = 0;

    /// Shows `region` of the picture (device pixels) in the window.
    virtual void show(const QRegion& region) = 0;
};

} // namespace pilvo
