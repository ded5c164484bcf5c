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

namespace {
bool wholeRatio(qreal ratio) { return ratio == std::floor(ratio); }
} // namespace

QSize CanvasImage::screenFootprint() const {
    // Between whole ratios the control's edges fall between screen pixels: Qt paints it from
    // its left edge rounded to its right edge rounded, so how many it covers depends on where
    // in the window it lies.
    const qreal ratio = devicePixelRatio();
    const QPoint at = mapTo(window(), QPoint(0, 0));
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    return {qRound((at.x() + size.width()) * ratio) - qRound(at.x() * ratio),
            qRound((at.y() + size.height()) * ratio) - qRound(at.y() * ratio)};
}

QSize CanvasImage::wantedCanvasSize() const {
    const qreal ratio = devicePixelRatio();
    if (wholeRatio(ratio) || ratio < 1)
        return QSize(std::max(width(), 1), std::max(height(), 1)) * wantedScale();
    return screenFootprint();
}

qreal CanvasImage::factorX() const {
    if (ownCanvas_ && width() > 0)
        return qreal(picture_.width()) / width();
    return canvasScale();
}

qreal CanvasImage::factorY() const {
    if (ownCanvas_ && height() > 0)
        return qreal(picture_.height()) / height();
    return canvasScale();
}

int CanvasImage::toCanvasX(int x) const { return int(std::floor(x * factorX() + 0.5)); }
int CanvasImage::toCanvasY(int y) const { return int(std::floor(y * factorY() + 0.5)); }

int CanvasImage::lineThickness() const {
    // A line one layout pixel wide is as wide on every side of a frame: the screen's ratio
    // rounded, where a layout pixel is one and a half screen pixels on one side, two on another.
    if (!ownCanvas_)
        return canvasScale();
    return std::max(1, int(std::lround(devicePixelRatio())));
}

int CanvasImage::canvasRows() const {
    if (picture_.isNull())
        return wantedCanvasSize().height();
    if (ownCanvas_)
        return picture_.height();
    return height() * canvasScale();
}

int CanvasImage::canvasScale() const {
    if (picture_.isNull())
        return wantedScale();
    return std::max(1, int(std::ceil(picture_.devicePixelRatio() - 1e-9)));
}

void CanvasImage::ensureCanvas() {
    // Drawing on an empty image makes it a white bitmap of the control's size, in the
    // screen's pixels.
    if (!picture_.isNull())
        return;
    picture_ = QImage(wantedCanvasSize(), QImage::Format_RGB32);
    picture_.setDevicePixelRatio(std::max<qreal>(devicePixelRatio(), 1));
    picture_.fill(Qt::white);
    ownCanvas_ = true;
}

void CanvasImage::ensureDrawable() {
    ensureCanvas();
    if (picture_.format() != QImage::Format_RGB32 && picture_.format() != QImage::Format_ARGB32)
        picture_ = picture_.convertToFormat(QImage::Format_ARGB32);
}

void CanvasImage::fill(int x1, int y1, int x2, int y2, QRgb color) {
    fillCanvas(toCanvasX(x1), toCanvasY(y1), toCanvasX(x2), toCanvasY(y2), color);
}

void CanvasImage::outline(int x1, int y1, int x2, int y2, QRgb color) {
    // On the outermost canvas pixels, equally thick on all four sides.
    const int t = lineThickness();
    const int left = toCanvasX(x1), top = toCanvasY(y1), right = toCanvasX(x2),
              bottom = toCanvasY(y2);
    fillCanvas(left, top, right, std::min(top + t, bottom), color);
    fillCanvas(left, std::max(bottom - t, top), right, bottom, color);
    fillCanvas(left, top, std::min(left + t, right), bottom, color);
    fillCanvas(std::max(right - t, left), top, right, bottom, color);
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
    fill(x1, y1, x2, y2, brush_.rgb());
    outline(x1, y1, x2, y2, pen_.rgb());
    shownValid_ = false;
}

void CanvasImage::FrameRect(const QRect &r) {
    if (r.isEmpty())
        return;
    ensureDrawable();
    outline(r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), brush_.rgb());
    shownValid_ = false;
}

void CanvasImage::canvasRowLine(int row, int x1, int x2) {
    if (x2 < x1)
        std::swap(x1, x2);
    if (x1 == x2)
        return;
    ensureDrawable();
    fillCanvas(toCanvasX(x1), row, toCanvasX(x2), row + 1, pen_.rgb());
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
    const qreal fx = factorX(), fy = factorY();
    QRect layout(
        QPoint(int(std::floor(left / fx)), int(std::floor(top / fy))),
        QPoint(int(std::ceil((right + 1) / fx)) - 1, int(std::ceil((bottom + 1) / fy)) - 1));
    // Between whole ratios Qt rounds the repainted area on the screen its own way: a layout
    // pixel more on each side holds every changed screen pixel.
    if (!wholeRatio(devicePixelRatio()))
        layout.adjust(-1, -1, 1, 1);
    return layout.intersected(rect());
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
    // Its own canvas has the screen's pixels already; a picture covering the control takes
    // the screen pixels the control covers.
    const QSize target =
        ownCanvas_ ? picture_.size()
        : layoutSize == size() && !wholeRatio(ratio)
            ? screenFootprint()
            : QSize(qRound(layoutSize.width() * ratio), qRound(layoutSize.height() * ratio));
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

void CanvasImage::carryToScale() {
    // Until its owner draws it afresh, the old pixels at the new scale keep the picture shown.
    picture_ = picture_.scaled(wantedCanvasSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    picture_.setDevicePixelRatio(std::max<qreal>(devicePixelRatio(), 1));
    shownValid_ = false;
    screenShowsRefreshed_ = false;
    noteChange();
    if (const std::function<void()> redraw = redraw_) // it may set a new one while it runs
        redraw();
    update();
}

bool CanvasImage::event(QEvent *e) {
    // Another pixel ratio, or between whole ratios another size or place.
    if ((e->type() == QEvent::ScreenChangeInternal || e->type() == QEvent::Resize ||
         e->type() == QEvent::Move) &&
        ownCanvas_ && !picture_.isNull() && picture_.size() != wantedCanvasSize() &&
        (e->type() == QEvent::ScreenChangeInternal || !wholeRatio(devicePixelRatio())))
        carryToScale();
    return FrameworkControl::event(e);
}

bool CanvasImage::paintDirectly(QPainter &painter) {
    if (!wholeRatio(devicePixelRatio()))
        return false;
    if (!picture_.isNull())
        painter.drawImage(0, 0, shownPicture());
    return true;
}

void CanvasImage::paintEvent(QPaintEvent *) {
    if (picture_.cacheKey() != lastRefreshed_.cacheKey())
        screenShowsRefreshed_ = false; // shows a canvas that no Refresh has shown
    if (picture_.isNull())
        return;
    QPainter painter(this);
    const QImage &shown = shownPicture();
    const qreal ratio = devicePixelRatio();
    if (wholeRatio(ratio)) {
        painter.drawImage(0, 0, shown);
        return;
    }
    // Laid on the screen's pixels from the first one the control covers, one to one: drawn
    // from a point between screen pixels, some pixels of the picture would be doubled and
    // others dropped.
    const QTransform toScreen = painter.deviceTransform();
    const QPointF origin = toScreen.map(QPointF(0, 0));
    const QPoint first(qRound(origin.x()), qRound(origin.y()));
    painter.setWorldTransform(QTransform::fromTranslate(first.x(), first.y()) *
                              toScreen.inverted());
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(shown.size())), shown,
                      QRectF(QPointF(0, 0), QSizeF(shown.size())));
}

} // namespace dravik
