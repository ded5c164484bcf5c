#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>

namespace dravik::pictures {

// Canvas for a 35 x 35 picture that is mostly seen at 15 x 15 after nearest-neighbour
// scaling. The small picture keeps only the big one's pixel at sampled(t), t = 0..14, so a
// one-pixel line shows at the small size only on a sampled column or row; whole cells
// (cellStart(t) .. cellStart(t + 1) - 1) always do.
class PixelGrid {
public:
    static constexpr int bigSize = 35;
    static constexpr int smallSize = 15;

    static constexpr int sampled(int cell) { return ((2 * cell + 1) * bigSize) / (2 * smallSize); }
    static constexpr int cellStart(int cell) { return cell * bigSize / smallSize; }

    explicit PixelGrid(QColor background);

    // Big pixels, both corners included.
    void fill(int x0, int y0, int x1, int y1, QColor colour);
    void box(int x0, int y0, int x1, int y1, QColor outline, QColor inside);
    void pixel(int x, int y, QColor colour) { fill(x, y, x, y, colour); }
    // Whole cells of the small picture, both corners included.
    void cells(int c0, int r0, int c1, int r1, QColor colour);
    // Pixels within radius of the picture's centre, radius in cells of the small picture.
    // Sampled pixels are judged where their cell's centre lies, so the small picture gets a
    // round, symmetric disc although the samples are unevenly spaced.
    void disc(double radius, QColor colour);
    // The same, limited to the directions from fromDegrees to toDegrees (counter-clockwise,
    // 0 pointing right).
    void sector(double radius, double fromDegrees, double toDegrees, QColor colour);

    // The finished picture in 16 bits per pixel.
    QImage finish();

private:
    QImage canvas_;
};

} // namespace dravik::pictures
