#include "platform/system/WindowShape.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <vector>

namespace dravik {

WindowShape::WindowShape(QWidget *window, QColor key)
    : QObject(window), window_(window), key_(key.rgb() & 0xFFFFFFu) {
    window->installEventFilter(this);
    watchNativeWindow();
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

QImage WindowShape::render() const {
    QImage picture(window_->size(), QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(key_));
    window_->render(&picture, QPoint(), QRegion(),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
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
    pending_ = false;
    target_ = visibleRegion(render(), key_);
    if (!onScreen()) {
        // Nothing shown yet: the whole shape at once, and again once the pending changes are in.
        setRegion(target_);
        scheduleUpdate();
        return;
    }
    if (target_ == region_)
        return; // the steady case: nothing to narrow or widen
    setRegion(applied_ ? region_.intersected(target_) : target_);
    if (region_ == target_ || widenPending_)
        return;
    widenPending_ = true;
    QTimer::singleShot(0, this, &WindowShape::widenAfterPaint);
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
    if (!onScreen()) {
        updateNow();
        return;
    }
    pending_ = false;
    target_ = visibleRegion(render(), key_);
    const QRegion kept = applied_ ? region_.intersected(target_) : target_;
    setRegion(kept);
    if (kept != target_)
        window_->update(target_.subtracted(kept)); // its request widens the mask after the paint
}

void WindowShape::applyMask() {
    // On the native window, not the widget: a widget's mask clips its own rendering (and its
    // children's), so a part appearing outside the old shape would never be found.
    QWindow *handle = window_->windowHandle();
    if (!handle || !applied_)
        return;
    // An empty mask means "no mask", all of the window: mask to a pixel outside it instead.
    handle->setMask(region_.isEmpty() ? QRegion(-1, -1, 1, 1) : region_);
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
    if (watched == window_->windowHandle() &&
        (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest))
        narrowBeforePaint();
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::WinIdChange:
            // A re-created native window starts without a shape.
            watchNativeWindow();
            applyMask();
            scheduleUpdate();
            break;
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            scheduleUpdate();
            break;
        case QEvent::UpdateRequest: // the window is about to be repainted: its shape may differ
            narrowBeforePaint();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dravik
