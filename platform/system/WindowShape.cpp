#include "platform/system/WindowShape.h"

#include "platform/system/NativeShape.h"
#include "platform/widgets/DirectPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace dravik {

namespace {
// Hands the window's paints to the shape ahead of every filter of the window itself: the
// application's filters see an event first.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QObject *parent, QWidget *window, std::function<void(const QRegion &)> painted)
        : QObject(parent), window_(window), painted_(std::move(painted)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched == window_)
            painted_(static_cast<QPaintEvent *>(event)->region());
        return false;
    }

private:
    QWidget *window_;
    std::function<void(const QRegion &)> painted_;
};

// A region of layout pixels in native pixels, at a whole ratio.
QRegion scaledUp(const QRegion &region, int ratio) {
    if (ratio == 1)
        return region;
    QRegion scaled;
    for (const QRect &r : region)
        scaled += QRect(r.topLeft() * ratio, r.size() * ratio);
    return scaled;
}

// The layout pixels that native pixels of `region` fall on.
QRegion layoutCover(const QRegion &region, qreal ratio) {
    if (ratio == 1.0)
        return region;
    QRegion cover;
    for (const QRect &r : region) {
        const int left = int(std::floor(r.left() / ratio)), top = int(std::floor(r.top() / ratio));
        const int right = int(std::ceil((r.right() + 1) / ratio)),
                  bottom = int(std::ceil((r.bottom() + 1) / ratio));
        cover += QRect(left, top, right - left, bottom - top);
    }
    return cover;
}
} // namespace

WindowShape::WindowShape(QWidget *window, QColor key)
    : QObject(window), window_(window), key_(key.rgb() & 0xFFFFFFu) {
    window->installEventFilter(this);
    watchNativeWindow();
    new PaintWatcher(this, window, [this](const QRegion &area) {
        // The window's own paint comes first in a repaint, before its children's and before
        // anything reaches the screen, and it covers all that the repaint changes.
        if (!rendering_ && onScreen())
            narrowBefore(shapeWithRepainted(area));
    });
}

// Exposures paint the native window without an update request of the widget, e.g. the first
// paint of a shown window on X11.
void WindowShape::watchNativeWindow() {
    if (QWindow *handle = window_->windowHandle())
        handle->installEventFilter(this);
}

void WindowShape::scheduleUpdate() {
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_)
            scheduledUpdate();
    });
}

qreal WindowShape::ratio() const { return window_->devicePixelRatio(); }

QImage WindowShape::render() {
    // Painted as the screen gets it: text and pictures at the native resolution have edges
    // of their own, which a layout-sized picture would only approximate.
    const qreal r = ratio();
    QImage picture(QSize(qRound(window_->width() * r), qRound(window_->height() * r)),
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(r);
    picture.fill(QColor::fromRgb(key_));
    ++recomputes_;
    rendering_ = true;
    window_->render(&picture, QPoint(), QRegion(),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
    rendering_ = false;
    return picture;
}

QImage WindowShape::renderChildren() {
    // Inside the window's own paint: the window itself must not be rendered again then, and
    // it paints nothing but the key.
    const qreal r = ratio();
    QImage picture(QSize(qRound(window_->width() * r), qRound(window_->height() * r)),
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(r);
    picture.fill(QColor::fromRgb(key_));
    ++recomputes_;
    rendering_ = true;
    for (QObject *object : window_->children()) { // bottom to top
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && child->isVisible())
            child->render(&picture, child->pos(), QRegion(), QWidget::DrawChildren);
    }
    rendering_ = false;
    return picture;
}

QRegion WindowShape::shapeWithRepainted(const QRegion &repainted) {
    const QRegion area = repainted.intersected(window_->rect());
    if (area.isEmpty())
        return target_;
    const qreal r = ratio();
    if (r != std::floor(r)) // a part's edges would fall between native pixels
        return visibleRegion(renderChildren(), key_);
    const int scale = int(r);
    // Only the children: the window itself paints nothing but the key, and is being painted.
    const QRect box = area.boundingRect();
    QImage picture(box.size() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(QColor::fromRgb(key_));
    ++recomputes_;
    rendering_ = true;
    for (QObject *object : window_->children()) { // bottom to top
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || !child->isVisible() ||
            !child->geometry().intersects(box))
            continue;
        const QRegion part = area.translated(-child->pos()).intersected(child->rect());
        if (part.isEmpty())
            continue;
        // A control without controls of its own that paints itself needs no render.
        if (auto *direct = dynamic_cast<DirectPaint *>(child);
            direct && !child->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QPainter painter(&picture);
            painter.translate(child->pos() - box.topLeft());
            painter.setClipRegion(part);
            if (direct->paintDirectly(painter))
                continue;
        }
        // What the child paints of `part` lands with the part's top left at the offset.
        child->render(&picture, child->pos() + part.boundingRect().topLeft() - box.topLeft(), part,
                      QWidget::DrawChildren);
    }
    rendering_ = false;
    const QRegion found = visibleRegion(picture, key_).translated(box.topLeft() * scale);
    const QRegion native = scaledUp(area, scale);
    return target_.subtracted(native).united(found.intersected(native));
}

bool WindowShape::hasOpaqueChildShown() const {
    // Qt leaves an opaque child's own repaints out of the window's paint.
    const std::function<bool(const QObject *)> any = [&any](const QObject *parent) {
        for (const QObject *object : parent->children()) {
            if (!object->isWidgetType())
                continue;
            const auto *child = static_cast<const QWidget *>(object);
            if (child->isWindow() || child->isHidden())
                continue;
            if (child->autoFillBackground() || child->testAttribute(Qt::WA_OpaquePaintEvent) ||
                any(child))
                return true;
        }
        return false;
    };
    return any(window_);
}

void WindowShape::updateNow() {
    pending_ = false;
    target_ = visibleRegion(render(), key_);
    setRegion(target_);
}

void WindowShape::setRegion(const QRegion &shape) {
    if (applied_ && shape == region_)
        return;
    region_ = shape;
    applied_ = true;
    applyMask();
}

// The widget's repaint runs, and reaches the screen, right after its update request has passed
// the filter. Pixels it vacates are key-coloured from then on, so they leave the mask first;
// pixels it adds were key-coloured until then, so they join it only afterwards.
void WindowShape::narrowBeforePaint() {
    if (!mapped())
        return; // its showing takes the shape, once whatever shows with it is written
    pending_ = false;
    target_ = visibleRegion(render(), key_);
    if (!onScreen()) {
        // Nothing shown yet: the whole shape at once, and again once the pending changes are in.
        setRegion(target_);
        scheduleUpdate();
        return;
    }
    narrowBefore(target_);
}

void WindowShape::narrowBefore(const QRegion &target) {
    target_ = target;
    if (target_ == region_)
        return; // the steady case: nothing to narrow or widen
    setRegion(applied_ ? region_.intersected(target_) : target_);
    if (region_ == target_ || widenPending_)
        return;
    widenPending_ = true;
    QTimer::singleShot(0, this, &WindowShape::widenAfterPaint);
}

bool WindowShape::mapped() const {
    const QWindow *handle = window_->windowHandle();
    return handle && handle->isVisible();
}

bool WindowShape::onScreen() const {
    const QWindow *handle = window_->windowHandle();
    return window_->isVisible() && handle && handle->isExposed();
}

void WindowShape::widenAfterPaint() {
    widenPending_ = false;
    setRegion(target_);
}

// Shown, resized or laid out: a repaint may still be on its way, so what grows waits for it.
void WindowShape::scheduledUpdate() {
    if (!mapped()) {
        pending_ = false;
        return;
    }
    if (!onScreen()) {
        updateNow();
        return;
    }
    pending_ = false;
    target_ = visibleRegion(render(), key_);
    const QRegion kept = applied_ ? region_.intersected(target_) : target_;
    setRegion(kept);
    if (kept != target_)
        window_->update(layoutCover(target_.subtracted(kept), ratio())); // widens after the paint
}

void WindowShape::applyMask() {
    // On the native window, not the widget: a widget's mask clips its own rendering (and its
    // children's), so a part appearing outside the old shape would never be found.
    QWindow *handle = window_->windowHandle();
    if (!handle || !applied_)
        return;
    // An empty mask means "no mask", all of the window: mask to a pixel outside it instead.
    const QRegion shape = region_.isEmpty() ? QRegion(-1, -1, 1, 1) : region_;
    const qreal r = ratio();
    if (r == 1.0 || !setNativeShape(handle, shape))
        handle->setMask(layoutCover(shape, r));
}

QRegion WindowShape::visibleRegion(const QImage &source, QRgb key) {
    const QImage picture =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    const int width = picture.width();
    const QRgb keyColour = key & 0xFFFFFFu;

    // Runs of visible pixels per row; rows with the same runs become one band, which is the
    // banded form QRegion keeps internally, so setRects takes it as it is.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> previousRuns, runs;
    std::size_t bandStart = 0;
    int bandTop = 0;

    auto closeBand = [&](int bottom) {
        for (std::size_t i = bandStart; i < rects.size(); ++i)
            rects[i].setBottom(bottom);
    };

    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        runs.clear();
        int x = 0;
        while (x < width) {
            while (x < width && (line[x] & 0xFFFFFFu) == keyColour)
                ++x;
            if (x == width)
                break;
            const int start = x;
            while (x < width && (line[x] & 0xFFFFFFu) != keyColour)
                ++x;
            runs.emplace_back(start, x);
        }
        if (y > 0 && runs == previousRuns)
            continue; // the band grows by this row
        closeBand(y - 1);
        bandStart = rects.size();
        bandTop = y;
        for (const auto &[start, end] : runs)
            rects.emplace_back(QPoint(start, bandTop), QPoint(end - 1, bandTop));
        std::swap(runs, previousRuns);
    }
    closeBand(picture.height() - 1);

    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

bool WindowShape::eventFilter(QObject *watched, QEvent *event) {
    // The native window is about to be mapped: the shape it is mapped with.
    if (watched == window_->windowHandle() && event->type() == QEvent::Show)
        updateNow();
    // The first exposure of a shown window paints it whole without an update request; later
    // ones (a widened mask, a window moved off it) show pixels already known.
    if (watched == window_->windowHandle() && event->type() == QEvent::Expose) {
        if (!onScreen())
            exposedShapeKnown_ = false;
        else if (!exposedShapeKnown_) {
            exposedShapeKnown_ = true;
            narrowBeforePaint();
        }
    }
    if (watched == window_->windowHandle() && event->type() == QEvent::UpdateRequest &&
        (!onScreen() || hasOpaqueChildShown()))
        narrowBeforePaint();
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::WinIdChange:
            // A re-created native window starts without a shape.
            exposedShapeKnown_ = false;
            watchNativeWindow();
            applyMask();
            scheduleUpdate();
            break;
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::ScreenChangeInternal: // perhaps another pixel ratio: the shape anew
            scheduleUpdate();
            break;
        case QEvent::LayoutRequest:
            // A child shown or hidden; on the screen the window's paint tells what it changed.
            if (!onScreen())
                scheduleUpdate();
            break;
        case QEvent::Hide:
            exposedShapeKnown_ = false;
            break;
        case QEvent::UpdateRequest:
            // About to be repainted. Its own paint tells what changes, unless an opaque child
            // may change apart from it: then all of it is looked at now.
            if (!onScreen() || hasOpaqueChildShown())
                narrowBeforePaint();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dravik
