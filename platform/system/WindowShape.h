#pragma once
// The window's shape is what it paints: every pixel that is not the key colour belongs to the
// window, the rest is see-through and lets clicks pass, with or without a compositor.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QRegion>

class QWidget;

namespace dravik {

class WindowShape : public QObject {
    Q_OBJECT
public:
    // `window` paints its background in `key`; its children paint the visible parts. The shape
    // follows by itself whenever anything in the window is repainted, shown or resized.
    explicit WindowShape(QWidget *window, QColor key = QColor(128, 0, 0));

    // Coalesces any number of requests into one update once control returns to the event loop.
    void scheduleUpdate();
    // Renders the window now and sets the native window's mask if the picture's shape changed.
    void updateNow();

    // The region of pixels that differ from `key` (alpha ignored), as few rectangles as rows
    // allow.
    static QRegion visibleRegion(const QImage &picture, QRgb key);

    // The mask as set, in pixels of the native window: on a scaled screen the shape follows
    // the screen's pixels, not the layout's.
    QRegion region() const { return region_; }
    // How many times the window's pixels were looked at to find its shape.
    int recomputeCount() const { return recomputes_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Native pixels per layout pixel (the device pixel ratio).
    qreal ratio() const;
    // The window at the native resolution.
    QImage render();
    // The same of its children alone, for while the window itself is being painted.
    QImage renderChildren();
    // The shape with only `area` looked at again, the rest as the latest picture had it.
    QRegion shapeWithRepainted(const QRegion &area);
    bool hasOpaqueChildShown() const;
    void narrowBefore(const QRegion &target);
    void watchNativeWindow();
    // Whether the native window is mapped, or being mapped: until then nobody sees the shape.
    bool mapped() const;
    bool onScreen() const;
    // Takes the shape of the window as it is now, narrowing the mask at once; any widening waits
    // until the pixels that widen it have reached the screen.
    void narrowBeforePaint();
    void widenAfterPaint();
    void scheduledUpdate();
    void setRegion(const QRegion &shape);
    void applyMask();

    QWidget *window_;
    QRgb key_;
    bool pending_ = false;
    bool widenPending_ = false;
    bool applied_ = false;
    bool rendering_ = false;
    bool exposedShapeKnown_ = false; // found since the window was last exposed anew
    bool renderedForPaint_ = false;  // this repaint's shape is known already
    int recomputes_ = 0;
    QRegion region_; // the mask as set
    QRegion target_; // the shape of the latest picture
};

} // namespace dravik
