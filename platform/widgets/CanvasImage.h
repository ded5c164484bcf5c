#pragma once
// The framework's image control: a picture of its own that persists between paints, a
// drawing canvas on it (pen, brush, Rectangle, FrameRect, Refresh), and a picture mode
// (a copy of a picture, optionally stretched and with a see-through colour).
//
// On a scaled screen the canvas it makes for itself has the screen's resolution: each layout
// pixel is canvasScale() x canvasScale() canvas pixels at a whole ratio; between whole ratios
// the canvas has exactly the screen pixels the control covers, and is shown on them one to
// one. The primitives take layout pixels; a line one layout pixel wide is equally thick on
// every side; canvasRowLine draws one row of canvas pixels, for what is finer than a layout
// pixel.
#include "platform/widgets/DirectPaint.h"
#include "platform/widgets/FrameworkControl.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <functional>

namespace dravik {

class CanvasImage : public FrameworkControl, public DirectPaint {
    Q_OBJECT
public:
    explicit CanvasImage(QWidget *parent = nullptr);

    // The picture as painted on, in its own pixels (null until drawn on or assigned).
    const QImage &picture() const { return picture_; }
    // Assigns a copy; the canvas then draws on that copy, at the copy's own pixel ratio.
    // A picture of ratio 1 shown on a scaled screen is pixel art: each of its pixels becomes
    // a block of screen pixels, never smoothed.
    void setPicture(const QImage &picture);

    // Canvas pixels per layout pixel, a whole number: that of the picture drawn on, or for a
    // canvas still to be made, the screen's pixel ratio rounded up.
    int canvasScale() const;
    // Rows of canvas pixels: the height times canvasScale(), or between whole ratios the
    // screen rows the control covers.
    int canvasRows() const;
    // Called when the canvas this control made for itself was carried to a screen of another
    // pixel ratio (its old pixels enlarged or reduced to the new scale), so that its owner
    // can draw it afresh at the new resolution.
    void setRedrawAtNewScale(std::function<void()> redraw) { redraw_ = std::move(redraw); }
    // What its owner last drew the canvas from, in bytes of the owner's choosing, so that
    // drawing the same again over the same canvas can be skipped.
    const QByteArray &drawnFrom() const { return drawnFrom_; }
    void setDrawnFrom(const QByteArray &inputs) { drawnFrom_ = inputs; }

    // Scales the picture to the control, nearest pixel, no smoothing.
    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    // The colour of the picture's bottom-left pixel becomes see-through.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

    QColor penColor() const { return pen_; }
    void setPenColor(const QColor &color) { pen_ = color; }
    QColor brushColor() const { return brush_; }
    void setBrushColor(const QColor &color) { brush_ = color; }

    // Outline with the pen, inside filled with the brush: columns x1..x2-1, rows y1..y2-1,
    // so a rectangle one high is a single line in the pen colour.
    void Rectangle(int x1, int y1, int x2, int y2);
    // A one-pixel border in the brush colour on the rectangle's outermost pixels.
    void FrameRect(const QRect &rect);
    // Canvas row `row` (0 .. canvasRows() - 1) over columns x1..x2-1 in the pen colour; at a
    // scale of 1 the same as Rectangle(x1, row, x2, row + 1).
    void canvasRowLine(int row, int x1, int x2);
    // Repaints at once what differs from what the last Refresh showed.
    void Refresh();

    bool paintDirectly(QPainter &painter) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ensureCanvas();
    void ensureDrawable();
    int wantedScale() const;
    // How many screen pixels across and down the control covers where it lies now.
    QSize screenFootprint() const;
    QSize wantedCanvasSize() const;
    // Canvas pixels per layout pixel across and down, and a layout coordinate on the canvas.
    qreal factorX() const;
    qreal factorY() const;
    int toCanvasX(int x) const;
    int toCanvasY(int y) const;
    int lineThickness() const;
    void carryToScale();
    // Half-open and clipped; fill in layout pixels, fillCanvas in canvas pixels.
    void fill(int x1, int y1, int x2, int y2, QRgb color);
    void fillCanvas(int x1, int y1, int x2, int y2, QRgb color);
    // A line one layout pixel wide around the rectangle, on its outermost canvas pixels.
    void outline(int x1, int y1, int x2, int y2, QRgb color);
    const QImage &shownPicture();
    QRect changedArea() const; // where picture_ differs from lastRefreshed_

    QImage picture_;
    bool ownCanvas_ = false; // picture_ was made here, not assigned
    std::function<void()> redraw_;
    QByteArray drawnFrom_;
    QImage shown_; // picture_ prepared for painting (see-through colour, stretched, scaled)
    bool shownValid_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
    QImage lastRefreshed_;              // what the last Refresh showed
    bool screenShowsRefreshed_ = false; // and no paint has shown another canvas since
    QColor pen_ = Qt::black;
    QColor brush_ = Qt::white;
};

} // namespace dravik
