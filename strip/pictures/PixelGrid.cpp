/*
 * Paints shapes in call order onto one 35 x 35 canvas and hands out a 16-bit copy at the end.
 * Rectangles go through fill and round shapes through sector, which tests every pixel. Later calls
 * cover earlier ones, so a picture is drawn from back to front.
 */
#include "strip/pictures/PixelGrid.h"

#include <QtMath>
#include <cmath>

namespace dravik::pictures {

PixelGrid::PixelGrid(QColor background) : canvas_(bigSize, bigSize, QImage::Format_RGB32) {
    canvas_.fill(background);
}

void PixelGrid::fill(int x0, int y0, int x1, int y1, QColor colour) {
    QPainter painter(&canvas_);
    painter.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), colour);
}

void PixelGrid::box(int x0, int y0, int x1, int y1, QColor outline, QColor inside) {
    fill(x0, y0, x1, y1, outline);
    fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside);
}

void PixelGrid::cells(int c0, int r0, int c1, int r1, QColor colour) {
    // The cell after the last starts one pixel past the area: cells 7 to 8 cover pixels 16 to 20.
    fill(cellStart(c0), cellStart(r0), cellStart(c1 + 1) - 1, cellStart(r1 + 1) - 1, colour);
}

namespace {

// A big pixel's position in cells of the small picture.
double cellPosition(int pixel) {
    for (int cell = 0; cell < PixelGrid::smallSize; ++cell)
        if (PixelGrid::sampled(cell) == pixel)
            return cell + 0.5;
    // Unsampled pixels scale evenly; sampled pixel 1, caught above, counts as 0.5 instead of about
    // 0.64.
    return (pixel + 0.5) * PixelGrid::smallSize / PixelGrid::bigSize;
}

} // namespace

void PixelGrid::disc(double radius, QColor colour) { sector(radius, 0.0, 360.0, colour); }

void PixelGrid::sector(double radius, double fromDegrees, double toDegrees, QColor colour) {
    const double centre = smallSize / 2.0;
    const QRgb value = colour.rgb();
    for (int y = 0; y < bigSize; ++y) {
        for (int x = 0; x < bigSize; ++x) {
            const double dx = cellPosition(x) - centre, dy = centre - cellPosition(y);
            if (dx * dx + dy * dy > radius * radius)
                continue;
            double angle = qRadiansToDegrees(std::atan2(dy, dx));
            // atan2 gives -180 to 180, shifted here to 0 to 360, so a sector crossing 0 degrees
            // needs two calls.
            if (angle < 0)
                angle += 360.0;
            if (angle >= fromDegrees && angle <= toDegrees)
                canvas_.setPixel(x, y, value);
        }
    }
}

QImage PixelGrid::finish() { return canvas_.convertToFormat(QImage::Format_RGB16); }

} // namespace dravik::pictures
