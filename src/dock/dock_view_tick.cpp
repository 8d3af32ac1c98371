// The dock view's frame: full-screen switching, auto-hide, magnification, the membership
// animations, hover, the title label and pointer pass-through.

#include "dock/dock_frame_loop.h"
#include "dock/dock_full_screen_state.h"
#include "dock/dock_host.h"
#include "dock/dock_hover_label.h"
#include "dock/dock_view.h"
#include "model/dock_preferences.h"

#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pilvo {

namespace {

// Advances the dock by one frame. tick passes a Frame record through its steps: beginFrame reads
// clock, pointer and full-screen state and may end the tick, the next steps settle how far the
// dock is hidden, and then frames_ is eased towards the target layout. Tiles, divider, hover,
// cursor and input region follow in that order, as later steps read positions that earlier ones
// wrote. frames_ holds positions without hiding; the downward shift is added where they are used.
// isAnimating_ is set afresh in each full tick and raised by steps with some way left to go, and
// noteWantsFrames turns it into a call for more frames.
constexpr double frameStepLimit = 0.1;
constexpr double zoneSideMargin = 20;
constexpr double zoneTopMargin = 12;
constexpr double zoneHeightWithoutFrames = 102;
constexpr double edgeHeight = 4;
constexpr double hideDelay = 0.8;
constexpr double edgeOnlyHiddenAmount = 0.8;
constexpr double hideEasingBase = 0.82;
constexpr double hideEasingRate = 60;
constexpr double hideSnap = 0.005;
constexpr double frameTimeConstant = 0.075;
constexpr double frameSnap = 0.1;
constexpr double redrawThreshold = 0.02;
constexpr double openingDuration = 0.35;
constexpr double closingDuration = 0.18;
// A share of the transition's progress, not seconds as the durations are.
constexpr double fadeInDelay = 0.15;
constexpr double fadeInDuration = 0.22;
constexpr double hoverThreshold = 0.3;
constexpr double passThroughThreshold = 0.95;
constexpr double hoverWidening = 4;
constexpr double clickWidening = 3;
constexpr double clickHeightening = 2;
constexpr double distantPast = -std::numeric_limits<double>::infinity();
// Where an unreadable pointer counts: outside every zone, and equal to itself so the loop idles.
constexpr Point unreadablePointer{-std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};

// Eases in and out over 0 to 1, so 0.25 gives about 0.156 and 0.5 gives 0.5. It does not clamp its
// argument.
double smoothstep(double x) {
    return x * x * (3 - 2 * x);
}

double lerp(double from, double to, double factor) {
    return from + factor * (to - from);
}

Rect lerp(const Rect& from, const Rect& to, double factor) {
    return {lerp(from.minX(), to.minX(), factor), lerp(from.minY(), to.minY(), factor),
            lerp(from.width(), to.width(), factor), lerp(from.height(), to.height(), factor)};
}

// Height is not compared, here or in movedMoreThan.
bool within(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.minX() - b.minX()) < tolerance && std::abs(a.minY() - b.minY()) < tolerance &&
           std::abs(a.width() - b.width()) < tolerance;
}

bool movedMoreThan(const Rect& a, const Rect& b, double distance) {
    return std::abs(a.minX() - b.minX()) > distance || std::abs(a.minY() - b.minY()) > distance ||
           std::abs(a.width() - b.width()) > distance;
}

// At a scale of 2, 10.3 becomes 20.6, rounds to 21 and comes back as 10.5.
double toDevicePixels(double value, double scale) {
    return std::round(value * scale) / scale;
}

// An application's tile reaches down to the screen edge, so the pointer below its icon still counts.
} // namespace

// Lives for a single tick. The fields are filled step by step, so a step may read only what
// earlier ones have set: the shelf needs the resting frames, and the hidden amount needs the zone
// and busy flags.
struct DockView::Frame {
    double now = 0;
    double dt = 0;
    Point pointer;
    bool overlayEntered = false;
    bool autoHide = false;
    bool hideEnabled = false;
    bool reduceMotion = false;
    DockLayout::Frames resting;
    Rect shelf;
    // Whether this view serves the current space: an overlay in a full-screen space, or an
    // ordinary dock outside one.
    bool active = false;
    bool zone = false;
    bool atEdge = false;
    // A menu, keyboard navigation, a resize, a drag or an open stack holds the dock in view
    // wherever the pointer is.
    bool busy = false;
    double hiddenTarget = 0;
    bool membership = false;
    // Tiles go straight to their targets in this frame, without easing.
    bool snap = false;
    double progress = 1;
    // Raised when something drawn has changed; without it tick asks for no redraw.
    bool changed = false;
};

void DockView::start() {
    spaceObserver_ = host_.fullScreenState().observeActiveSpace([view = QPointer<DockView>(this)] {
        if (DockView* alive = view.data(); alive != nullptr) {
            // The state must be invalidated before the tick, which asks it whether this screen is
            // in full screen.
            alive->host_.fullScreenState().invalidate();
            alive->tick();
        }
    });
    host_.frameLoop().add(*this, screen_ ? screen_->refreshRate : DockFrameLoop::minimumRefreshRate);
    tick();
}

void DockView::stop() {
    host_.frameLoop().remove(*this);
    host_.frameLoop().notePointerGone();
    if (stack_) {
        // The dock is going: nothing is left to redraw when the stack closes.
        stack_->onClose = nullptr;
        stack_->close();
    }
    spaceObserver_.reset();
}

void DockView::tick() {
    Frame frame;
    if (!beginFrame(frame)) {
        return;
    }
    frame.resting = restingFrames();
    locatePointer(frame);
    updateHiddenAmount(frame);

    DockLayout::Frames target = targetFrames(frame);
    // The base value for this frame; easing, fading and an unfinished transition can only raise it
    // afterwards.
    isAnimating_ = hiddenAmount_ != frame.hiddenTarget;
    // easeFrames indexes frames_ and target together, so a row of another length is replaced
    // outright.
    if (frames_.size() != target.size()) {
        frames_ = target;
        frame.changed = true;
    }
    easeFrames(frame, target);
    fadeTiles(frame);
    if (frame.membership) {
        if (frame.progress >= 1) {
            membershipTransition_.reset();
            // The origins go with the transition, so later frames ease from where the tiles are.
            membershipOrigins_.clear();
        } else {
            isAnimating_ = true;
        }
    }
    // Comes once isAnimating_ is settled, because tiles are aligned to device pixels only at rest.
    placeTiles(target);
    positionDivider(hiddenAmount_ * hideDistance());
    updateHovered(frame);
    updateCursor(frame.pointer);
    updateInputRegion(frame);
    updateHoverLabel();
    if (frame.changed) {
        requestRedraw();
    }
    // Comes last, so that the overlay is first seen with this frame's hidden positions.
    if (frame.overlayEntered) {
        finishOverlayEntry();
    }
    noteWantsFrames(frame);
}

// Returns false when there is no window or screen, when an overlay is outside a full-screen space,
// or when nothing has changed. The first two also clear wantsFrames_; the last leaves it as the
// previous frame set it.
bool DockView::beginFrame(Frame& frame) {
    if (panelWindow() == nullptr || !screen_) {
        wantsFrames_ = false;
        return false;
    }
    frame.now = host_.frameLoop().clock().uptime();
    const double raw = frame.now - lastTickTime_;
    // A view waking from rest steps its animations by one frame, not by the time it rested, so the
    // first frame after the pointer arrives already shows the change.
    const double step = wantsFrames_ ? frameStepLimit : host_.frameLoop().frameInterval() / 1000.0;
    // After 5 seconds at rest, a loop interval of 16 ms gives a step of 0.016; a stall of half a
    // second while frames were wanted gives 0.1. Time running backwards gives 0.
    frame.dt = raw >= 0 ? std::min(raw, step) : 0;
    lastTickTime_ = frame.now;
    frame.pointer = pointerInView();
    // Updates isInFullScreenSpace_, which the next check relies on.
    followFullScreen(frame, host_.fullScreenState().contains(*screen_));
    if (isFullScreenOverlay_ && !isInFullScreenSpace_) {
        wantsFrames_ = false;
        return false;
    }
    frame.autoHide = host_.preferences().defaults().boolValue(PreferenceKey::autoHide);
    // An overlay or an auto-hiding dock does not idle here, because the hide delay runs out even
    // while the pointer rests.
    if (lastPointer_ == frame.pointer && !layoutDirty_ && !isAnimating_ && !isFullScreenOverlay_ &&
        !frame.autoHide) {
        return false;
    }
    lastPointer_ = frame.pointer;
    layoutDirty_ = false;
    frame.hideEnabled = isFullScreenOverlay_ || frame.autoHide;
    frame.reduceMotion = host_.appearance().reduceMotion();
    return true;
}

void DockView::followFullScreen(Frame& frame, bool inFullScreen) {
    if (inFullScreen == isInFullScreenSpace_) {
        return;
    }
    isInFullScreenSpace_ = inFullScreen;
    // An overlay entering full screen stays hidden until the pointer reaches the bottom edge or
    // something makes it busy.
    awaitingFullScreenEdge_ = inFullScreen && isFullScreenOverlay_;
    // Minus infinity makes the time since the last interaction infinite, so the hide delay counts
    // as over.
    lastInteraction_ = distantPast;
    isAnimating_ = true;
    host_.updateWindowAvoidance();
    if (!isFullScreenOverlay_) {
        return;
    }
    hiddenAmount_ = 1;
    hoverLabel_->hide();
    if (inFullScreen) {
        // Shown transparent until its first, fully hidden frame is drawn.
        panelWindow()->setOpacity(0);
        frame.overlayEntered = true;
    } else {
        if (stack_) {
            stack_->close();
        }
        window()->hide();
    }
}

void DockView::locatePointer(Frame& frame) const {
    // The flags must agree: both set for an overlay in full screen, both clear for an ordinary
    // dock elsewhere.
    frame.active = isFullScreenOverlay_ == isInFullScreenSpace_;
    frame.shelf = DockLayout::shelfFrame(frames_.empty() ? frame.resting : frames_);
    const Point p = frame.pointer;
    // The unreadable pointer lies at minus infinity and fails the first comparison, so it is in no
    // zone.
    if (frame.active && frame.shelf.minX() - zoneSideMargin <= p.x &&
        p.x <= frame.shelf.maxX() + zoneSideMargin && p.y >= 0) {
        // The zone uses the unshifted frames, so a hidden dock's zone is where it would show.
        double top = zoneHeightWithoutFrames;
        if (!frames_.empty()) {
            // The tallest tile sets the limit: if it reaches 90, the zone ends at 102.
            top = std::max_element(frames_.begin(), frames_.end(),
                                   [](const Rect& a, const Rect& b) { return a.maxY() < b.maxY(); })
                      ->maxY() +
                  zoneTopMargin;
        }
        frame.zone = p.y < top;
        frame.atEdge = p.y < edgeHeight;
    }
    frame.busy = host_.isMenuTracking() || navigation_.isOn() || resize_.session() || drag_.isActive() ||
                 isStackVisible();
}

void DockView::updateHiddenAmount(Frame& frame) {
    // Reaching the edge, or any busy state, ends an overlay's wait and lets the usual rules apply.
    if (frame.busy || frame.atEdge) {
        awaitingFullScreenEdge_ = false;
    }
    if (!awaitingFullScreenEdge_) {
        // A mostly hidden dock comes back only at the bottom edge; a shown one stays while the
        // pointer is in its zone.
        const bool reveal = hiddenAmount_ >= edgeOnlyHiddenAmount ? frame.atEdge : frame.zone;
        if (reveal || frame.busy) {
            lastInteraction_ = frame.now;
        }
    }
    if (!frame.hideEnabled) {
        frame.hiddenTarget = 0;
    } else {
        // With the last interaction at 9.1 and the time now 10.0, 0.9 seconds have passed and the
        // dock hides; had it been at 9.5, it would stay. A waiting overlay hides whatever the
        // delay.
        frame.hiddenTarget = awaitingFullScreenEdge_ || frame.now - lastInteraction_ > hideDelay ? 1 : 0;
    }
    double h = hiddenAmount_;
    // An overlay just entering has no earlier position to slide from, so it takes its target at
    // once.
    if (frame.overlayEntered) {
        h = frame.hiddenTarget;
    } else {
        // Written so that the pace does not depend on the frame rate. A step of 1/60 s covers 18%
        // of the way left; two of them cover 32.76%, the same as one step of 1/30 s.
        h += (frame.hiddenTarget - h) * (1 - std::pow(hideEasingBase, hideEasingRate * frame.dt));
    }
    // The easing only approaches its target, while tick and noteWantsFrames compare for equality;
    // without the snap the dock would not come to rest.
    if (std::abs(h - frame.hiddenTarget) < hideSnap) {
        h = frame.hiddenTarget;
    }
    frame.changed = h != hiddenAmount_;
    hiddenAmount_ = h;
}

// A resize comes first, then keyboard navigation, then the pointer. No value means that no tile is
// magnified.
std::optional<double> DockView::magnificationCentre(const Frame& frame) const {
    if (const auto& session = resize_.session()) {
        // The row was at rest when the drag began and stays so until it ends.
        if (!session->magnificationPosition) {
            return std::nullopt;
        }
        // The stored share is applied to the shelf at its present resting size, which the drag
        // keeps changing.
        const Rect restingShelf = DockLayout::shelfFrame(frame.resting);
        return restingShelf.minX() + restingShelf.width() * *session->magnificationPosition;
    }
    if (const std::optional<int> keyboardIndex = navigation_.index();
        keyboardIndex && *keyboardIndex >= 0 &&
        static_cast<std::size_t>(*keyboardIndex) < frame.resting.size()) {
        return frame.resting[static_cast<std::size_t>(*keyboardIndex)].midX();
    }
    // While a tile is dragged the row stays unmagnified, even with the pointer in the zone.
    if (frame.zone && !drag_.isActive()) {
        return frame.pointer.x;
    }
    return std::nullopt;
}

DockLayout::Frames DockView::targetFrames(const Frame& frame) {
    const UserDefaults& defaults = host_.preferences().defaults();
    const double magnification = frame.reduceMotion ? 1 : defaults.doubleValue(PreferenceKey::magnification);
    DockLayout::Frames target = DockLayout::frames(
        static_cast<int>(entries_.size()), width(), defaults.doubleValue(PreferenceKey::iconSize),
        magnification, magnificationCentre(frame), influence, preferredDockWidth(), separatorIndex_);
    // An open stack freezes the row where it was: magnification does not follow the pointer.
    if (isStackVisible() && !frames_.empty() && frames_.size() == entries_.size()) {
        target = frames_;
    }
    applyReorderSlot(target);
    return target;
}

void DockView::easeFrames(Frame& frame, const DockLayout::Frames& target) {
    // With snap set, both progress and easing are 1, so the loop lands on the target whether or
    // not there are origins.
    if (frame.reduceMotion || resize_.session()) {
        frame.membership = true;
        frame.snap = true;
        frame.progress = 1;
    } else if (membershipTransition_) {
        frame.membership = true;
        const double duration = membershipTransition_->closing ? closingDuration : openingDuration;
        frame.progress =
            smoothstep(std::clamp((frame.now - membershipTransition_->started) / duration, 0.0, 1.0));
    }
    // Origins are usable only while they match the row in number; otherwise each tile eases from
    // its present frame.
    const bool fromOrigins = frame.membership && membershipOrigins_.size() == frames_.size();
    // Follows the target exponentially: a step of 1/60 s covers about 20% of the remaining
    // distance, and after 0.075 s some 37% is left.
    const double easing = frame.snap ? 1 : 1 - std::exp(-frame.dt / frameTimeConstant);
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Rect before = frames_[i];
        // In a transition the start is fixed and progress follows the clock, but the target is
        // this frame's, so it may shift on the way.
        Rect next = lerp(fromOrigins ? membershipOrigins_[i] : before, target[i],
                         fromOrigins ? frame.progress : easing);
        if (within(next, target[i], frameSnap)) {
            next = target[i];
        } else {
            isAnimating_ = true;
        }
        if (movedMoreThan(next, before, redrawThreshold)) {
            frame.changed = true;
        }
        frames_[i] = next;
    }
}

void DockView::fadeTiles(Frame& frame) {
    for (DockTile& tile : tiles_) {
        const QString& key = tile.entry().key();
        if (!appearingIDs_.contains(key)) {
            continue;
        }
        // During a transition the opacity follows its progress. At progress 0.575, the share after
        // the delay is 0.425 / 0.85 = 0.5, so a tile that began at 0.4 is at 0.7.
        if (frame.membership) {
            const double origin = appearanceOrigins_.value(key, 0);
            tile.opacity = frame.snap
                               ? 1
                               : origin + smoothstep(std::clamp(
                                              (frame.progress - fadeInDelay) / (1 - fadeInDelay), 0.0, 1.0)) *
                                              (1 - origin);
        } else {
            // Finishes a fade that has no transition to follow, at a steady rate that takes 0.22 s
            // from nothing to full.
            tile.opacity = std::min(tile.opacity + frame.dt / fadeInDuration, 1.0);
        }
        if (tile.opacity == 1) {
            appearingIDs_.remove(key);
        } else {
            isAnimating_ = true;
        }
        frame.changed = true;
    }
    // Set before icons are removed, so that the frame in which the last one disappears is drawn
    // too.
    if (!retiringIcons_.empty()) {
        frame.changed = true;
    }
    // The predicate also updates the opacity of the icons that stay.
    std::erase_if(retiringIcons_, [&](RetiringDockIcon& icon) {
        const double u = frame.reduceMotion ? 1 : icon.progress(frame.now);
        icon.opacity = 1 - smoothstep(u);
        if (u < 1) {
            isAnimating_ = true;
        }
        return u >= 1;
    });
}

void DockView::placeTiles(const DockLayout::Frames& target) {
    const double offset = hiddenAmount_ * hideDistance();
    const double scale = backingScale();
    for (std::size_t i = 0; i < tiles_.size() && i < frames_.size(); ++i) {
        Rect placed = frames_[i].offsetBy(0, -offset);
        // A tile fading in is shown at full size while its position eases.
        if (appearingIDs_.contains(tiles_[i].entry().key()) && i < target.size()) {
            // Takes the target's size around the eased centre, keeping the eased bottom edge.
            const Size size = target[i].size;
            placed = Rect(placed.midX() - size.width / 2, placed.minY(), size.width, size.height);
        }
        // Rounding while tiles move would make them advance in whole-pixel steps.
        if (!isAnimating_) {
            placed = Rect(toDevicePixels(placed.minX(), scale), toDevicePixels(placed.minY(), scale),
                          toDevicePixels(placed.width(), scale), toDevicePixels(placed.height(), scale));
        }
        tiles_[i].frame = placed;
    }
}

void DockView::updateHovered(Frame& frame) {
    std::optional<int> next;
    // The divider and a running resize take precedence, then the keyboard. An out-of-range
    // keyboard index leaves nothing hovered; the pointer is not consulted instead.
    if (resize_.session() || isOverDivider(frame.pointer)) {
        next = std::nullopt;
    } else if (const std::optional<int> keyboardIndex = navigation_.index()) {
        if (*keyboardIndex >= 0 && static_cast<std::size_t>(*keyboardIndex) < tiles_.size()) {
            next = keyboardIndex;
        }
    } else if (hiddenAmount_ < hoverThreshold && frame.zone) {
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            const DockTile& tile = tiles_[i];
            const Rect base = DockPointerInput::clickFrame(tile);
            if (base.insetBy(-hoverWidening, 0).contains(frame.pointer)) {
                // Widened neighbours can overlap, and there the earlier tile wins.
                next = static_cast<int>(i);
                break;
            }
        }
    }
    if (next != hovered_) {
        hovered_ = next;
        frame.changed = true;
    }
}

void DockView::updateInputRegion(const Frame& frame) {
    DockInputRegion region = acceptingRegion(frame);
    const bool changed = !writtenInputRegion_ || region != inputRegion_;
    // An unchanged region may still need writing: the shape written in motion can be larger than
    // inputShape_ and has to shrink once the dock settles.
    if (!changed && writtenInputRegion_ == inputShape_) {
        return;
    }
    if (changed) {
        inputRegion_ = std::move(region);
        // The window system gets whole points: a region that moved by less than one keeps its shape,
        // which is not worked out again.
        std::vector<QRect> rects = inputRegion_.windowRects(height());
        if (rects != inputShapeRects_) {
            inputShape_ = DockInputRegion::unite(rects);
            inputShapeRects_ = std::move(rects);
        }
    }
    QRegion next = nextInputShape(frame.pointer);
    if (writtenInputRegion_ == next) {
        return;
    }
    // Recorded even without a PanelWindows to pass it to, so the comparison above keeps working.
    writtenInputRegion_ = std::move(next);
    if (PanelWindows* panels = host_.panelWindows()) {
        panels->setInputRegion(*panelWindow(), *writtenInputRegion_);
    }
}

// Collects where the view takes the pointer, clipped to its bounds. An inactive view gets an empty
// region and lets clicks through everywhere.
DockInputRegion DockView::acceptingRegion(const Frame& frame) const {
    DockInputRegion region;
    const Rect bounds(0, 0, width(), height());
    if (frame.active && resize_.session()) {
        // A resize takes the whole view, because the pointer may leave the divider during the
        // drag.
        region.add(bounds);
    } else if (frame.active) {
        if (hiddenAmount_ < passThroughThreshold) {
            region.add(frame.shelf.offsetBy(0, -hiddenAmount_ * hideDistance()).intersection(bounds));
        }
        for (const DockTile& tile : tiles_) {
            // Once the dock is hidden past the hover threshold, the tiles' own shifted frames are
            // used instead of the click frames.
            const Rect base =
                hiddenAmount_ < hoverThreshold ? DockPointerInput::clickFrame(tile) : tile.frame;
            region.add(base.insetBy(-clickWidening, -clickHeightening).intersection(bounds));
        }
        if (drag_.isActive()) {
            // A tile dragged along the row stays over the dock in the gaps the moving tiles open.
            double top = 0;
            for (const DockTile& tile : tiles_) {
                top = std::max(top, tile.frame.maxY());
            }
            region.add(Rect(frame.shelf.minX(), 0, frame.shelf.width(), top).intersection(bounds));
        }
        if (dividerShown_) {
            region.add(dividerFrame_.intersection(bounds));
        }
        // The bottom edge within reach of the shelf's ends brings a hidden dock back.
        region.add(
            Rect(frame.shelf.minX() - zoneSideMargin, 0, frame.shelf.width() + 2 * zoneSideMargin, edgeHeight)
                .intersection(bounds));
    }
    return region;
}

// Reshaping a window costs the window system and the compositor more than drawing the frame, so
// while tiles move the shape written may reach beyond the accepting region: it grows at once but
// gives back what it gained only once the dock settles, or as soon as the pointer is over that
// part. Where the pointer is, the written shape always takes or passes clicks as the region says.
QRegion DockView::nextInputShape(Point pointer) const {
    // At rest, or before anything has been written, the exact shape is used.
    if (!isAnimating_ || !writtenInputRegion_) {
        return inputShape_;
    }
    // The view's y grows upward and the window's downward, hence the flip.
    const QPoint at(static_cast<int>(std::floor(pointer.x)),
                    static_cast<int>(std::floor(height() - pointer.y)));
    // The pointer is over a part kept only from earlier frames, so the surplus is given back at
    // once and clicks there pass through.
    if (writtenInputRegion_->contains(at) && !inputShape_.contains(at)) {
        return inputShape_;
    }
    return *writtenInputRegion_ | inputShape_;
}

void DockView::updateHoverLabel() {
    if (hovered_ && static_cast<std::size_t>(*hovered_) < tiles_.size() && hiddenAmount_ < hoverThreshold &&
        !drag_.isActive() && !isStackVisible()) {
        const DockTile& tile = tiles_[static_cast<std::size_t>(*hovered_)];
        hoverLabel_->show(tile.entry().title(), tile.frame, Rect(0, 0, width(), height()));
    } else if (!hoverLabel_->isHidden()) {
        hoverLabel_->hide();
    }
}

// repaint draws at once, where update would only schedule it, so the window becomes opaque after
// the hidden frame is in place and no older picture shows.
void DockView::finishOverlayEntry() {
    QWidget* panel = window();
    panel->show();
    panel->raise();
    repaint();
    panelWindow()->setOpacity(1);
}

void DockView::noteWantsFrames(const Frame& frame) {
    // A shown dock that may hide needs frames although nothing moves, since only a tick notices
    // that the delay has run out.
    const bool hidePending = frame.hideEnabled && frame.hiddenTarget == 0;
    wantsFrames_ = isAnimating_ || layoutDirty_ || frame.zone || frame.atEdge || frame.busy || hidePending ||
                   hiddenAmount_ != frame.hiddenTarget;
    // A frame run outside the loop's rounds (a space change, a new layout) may start an animation.
    if (wantsFrames_) {
        host_.frameLoop().wake();
    }
}

// Turns the global pointer into view coordinates with y growing upward: in a view 120 high, a
// local y of 100 becomes 20.
Point DockView::pointerInView() const {
    const std::optional<Point> global = host_.frameLoop().pointer();
    if (!global) {
        return unreadablePointer;
    }
    const QPointF local = mapFromGlobal(QPointF(global->x, global->y));
    return {local.x(), height() - local.y()};
}

} // namespace pilvo
