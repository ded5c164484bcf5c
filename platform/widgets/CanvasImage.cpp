#include "platform/widgets/CanvasImage.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace dravik {

CanvasImage::CanvasImage(QWidget *parent) : FrameworkControl(parent) {}

void CanvasImage::setPicture(const QImage &picture) {
    // The scan assigns the same picture on every refresh.
    if (picture.cacheKey() == picture_.cacheKey() || picture == picture_)
        return;
    picture_ = picture;
    ownCanvas_ = false;
    shownValid_ = false;
    noteChange();
    update();
}

void CanvasImage::setStretch(bool on) {
    if (on == stretch_)
        return;
    stretch_ = on;
    shownValid_ = false;
    screenShowsRefreshed_ = false;
    noteChange();
    update();
}

void CanvasImage::setTransparent(bool on) {
    if (on == transparent_)
        return;
    transparent_ = on;
    shownValid_ = false;
    screenShowsRefreshed_ = false;
    noteChange();
    update();
}

int CanvasImage::wantedScale() const {
    return std::max(1, int(std::ceil(devicePixelRatio() - 1e-9)));
}

int CanvasImage::canvasScale() const {
    if (picture_.isNull())
        return wantedScale();
    return std::max(1, int(std::lround(picture_.devicePixelRatio())));
}

void CanvasImage::ensureCanvas() {
    // Drawing on an empty image makes it a white bitmap of the control's size, in the
    // screen's pixels.
    if (!picture_.isNull())
        return;
    const int scale = wantedScale();
    picture_ =
        QImage(std::max(width(), 1) * scale, std::max(height(), 1) * scale, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(scale);
    picture_.fill(Qt::white);
    ownCanvas_ = true;
}

void CanvasImage::ensureDrawable() {
    ensureCanvas();
    if (picture_.format() != QImage::Format_RGB32 && picture_.format() != QImage::Format_ARGB32)
        picture_ = picture_.convertToFormat(QImage::Format_ARGB32);
}

void CanvasImage::fill(int x1, int y1, int x2, int y2, QRgb color) {
    const int scale = canvasScale();
    fillCanvas(x1 * scale, y1 * scale, x2 * scale, y2 * scale, color);
}

void CanvasImage::fillCanvas(int x1, int y1, int x2, int y2, QRgb color) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, picture_.width());
    y2 = std::min(y2, picture_.height());
    noteChange();
    for (int y = y1; y < y2; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture_.scanLine(y));
        std::fill(line + x1, line + std::max(x1, x2), color);
    }
}

void CanvasImage::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x1 == x2 || y1 == y2)
        return;
    ensureDrawable();
    const QRgb pen = pen_.rgb();
    fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, brush_.rgb());
    fill(x1, y1, x2, y1 + 1, pen);
    fill(x1, y2 - 1, x2, y2, pen);
    fill(x1, y1, x1 + 1, y2, pen);
    fill(x2 - 1, y1, x2, y2, pen);
    shownValid_ = false;
}

void CanvasImage::FrameRect(const QRect &r) {
    if (r.isEmpty())
        return;
    ensureDrawable();
    const QRgb brush = brush_.rgb();
    const int x1 = r.left(), y1 = r.top(), x2 = r.left() + r.width(), y2 = r.top() + r.height();
    fill(x1, y1, x2, y1 + 1, brush);
    fill(x1, y2 - 1, x2, y2, brush);
    fill(x1, y1, x1 + 1, y2, brush);
    fill(x2 - 1, y1, x2, y2, brush);
    shownValid_ = false;
}

void CanvasImage::canvasRowLine(int row, int x1, int x2) {
    if (x2 < x1)
        std::swap(x1, x2);
    if (x1 == x2)
        return;
    ensureDrawable();
    const int scale = canvasScale();
    fillCanvas(x1 * scale, row, x2 * scale, row + 1, pen_.rgb());
    shownValid_ = false;
}

QRect CanvasImage::changedArea() const {
    // Unstretched, the picture lies at the control's top left, pixel for pixel; a keyed-out
    // colour may change everywhere at once.
    const QImage &before = lastRefreshed_;
    if (stretch_ || transparent_ || before.size() != picture_.size() ||
        before.format() != picture_.format() || picture_.depth() != 32)
        return rect();
    const int columns = picture_.width(), rows = picture_.height();
    int left = columns, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < rows; ++y) {
        const auto *now = reinterpret_cast<const QRgb *>(picture_.constScanLine(y));
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        int x = 0;
        while (x < columns && now[x] == was[x])
            ++x;
        if (x == columns)
            continue;
        int last = columns - 1;
        while (now[last] == was[last])
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return {};
    // In layout pixels: those the changed canvas pixels lie on.
    const int scale = canvasScale();
    return QRect(QPoint(left / scale, top / scale), QPoint(right / scale, bottom / scale));
}

void CanvasImage::Refresh() {
    // A bar repainted with the same numbers comes out the same: nothing to show then. Of a
    // changed one only the part that differs from what the last Refresh showed is painted,
    // as long as no other paint has shown something else since.
    if (screenShowsRefreshed_ && picture_ == lastRefreshed_) {
        lastRefreshed_ = picture_; // redrawn alike: this canvas is the one showing
        return;
    }
    const QRect changed = screenShowsRefreshed_ ? changedArea() : rect();
    lastRefreshed_ = picture_;
    screenShowsRefreshed_ = true;
    if (!changed.isEmpty())
        repaint(changed);
}

const QImage &CanvasImage::shownPicture() {
    const qreal ratio = devicePixelRatio();
    const QSize layoutSize = stretch_ ? size() : picture_.deviceIndependentSize().toSize();
    const QSize target(qRound(layoutSize.width() * ratio), qRound(layoutSize.height() * ratio));
    if (shownValid_ && shown_.size() == target && shown_.devicePixelRatio() == ratio)
        return shown_;
    QImage prepared = picture_;
    if (transparent_ && !prepared.isNull()) {
        prepared = prepared.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = prepared.pixel(0, prepared.height() - 1);
        for (int y = 0; y < prepared.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(prepared.scanLine(y));
            for (int x = 0; x < prepared.width(); ++x)
                if (line[x] == key)
                    line[x] = qRgba(0, 0, 0, 0);
        }
    }
    if (!target.isEmpty() && !prepared.isNull()) {
        if (prepared.devicePixelRatio() < ratio && prepared.size() != layoutSize) {
            // Pixel art first takes the layout size as an unscaled screen shows it, so that a
            // scaled one shows the same pixels, each as a block.
            prepared = prepared.scaled(layoutSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        if (prepared.size() != target) {
            const bool finer = prepared.width() > target.width();
            prepared = prepared.scaled(target, Qt::IgnoreAspectRatio,
                                       finer && prepared.devicePixelRatio() > ratio
                                           ? Qt::SmoothTransformation
                                           : Qt::FastTransformation);
        }
        prepared.setDevicePixelRatio(ratio);
    }
    shown_ = prepared;
    shownValid_ = true;
    return shown_;
}

void CanvasImage::carryToScale(int scale) {
    // Until its owner draws it afresh, the old pixels at the new scale keep the picture shown.
    const QSize canvas(std::max(width(), 1) * scale, std::max(height(), 1) * scale);
    picture_ = picture_.scaled(canvas, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    picture_.setDevicePixelRatio(scale);
    shownValid_ = false;
    screenShowsRefreshed_ = false;
    noteChange();
    if (const std::function<void()> redraw = redraw_) // it may set a new one while it runs
        redraw();
    update();
}

bool CanvasImage::event(QEvent *e) {
    if (e->type() == QEvent::ScreenChangeInternal && ownCanvas_ && !picture_.isNull() &&
        canvasScale() != wantedScale())
        carryToScale(wantedScale());
    return FrameworkControl::event(e);
}

void CanvasImage::paintEvent(QPaintEvent *) {
    if (picture_.cacheKey() != lastRefreshed_.cacheKey())
        screenShowsRefreshed_ = false; // shows a canvas that no Refresh has shown
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, shownPicture());
}

} // namespace dravik
