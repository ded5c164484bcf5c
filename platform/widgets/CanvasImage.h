#pragma once
// The framework's image control: a picture of its own that persists between paints, a
// drawing canvas on it (pen, brush, Rectangle, FrameRect, Refresh), and a picture mode
// (a copy of a picture, optionally stretched and with a see-through colour).
#include "platform/widgets/FrameworkControl.h"

#include <QColor>
#include <QImage>

namespace dravik {

class CanvasImage : public FrameworkControl {
    Q_OBJECT
public:
    explicit CanvasImage(QWidget *parent = nullptr);

    // The picture as painted on, in its own pixels (null until drawn on or assigned).
    const QImage &picture() const { return picture_; }
    // Assigns a copy; the canvas then draws on that copy.
    void setPicture(const QImage &picture);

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
    // Repaints at once what differs from what the last Refresh showed.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ensureCanvas();
    void fill(int x1, int y1, int x2, int y2, QRgb color); // half-open, clipped
    const QImage &shownPicture();
    QRect changedArea() const; // where picture_ differs from lastRefreshed_

    QImage picture_;
    QImage shown_; // picture_ prepared for painting (see-through colour, stretched)
    bool shownValid_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
    QImage lastRefreshed_;              // what the last Refresh showed
    bool screenShowsRefreshed_ = false; // and no paint has shown another canvas since
    QColor pen_ = Qt::black;
    QColor brush_ = Qt::white;
};

} // namespace dravik
