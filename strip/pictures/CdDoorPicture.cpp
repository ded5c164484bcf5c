#include "strip/pictures/DrivePictures.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace dravik::pictures {
namespace {

// One character per pixel, each a colour of the standard 16-colour palette: a white eject
// symbol on black, which stands out beside the lime drive letter.
constexpr std::string_view kRows[12] = {
    "gggggggggggg", "gkkkkkkkkkkg", "gkkkkwwkkkkg", "gkkkwwwwkkkg", "gkkwwwwwwkkg", "gkwwwwwwwwkg",
    "gksssssssskg", "gkkkkkkkkkkg", "gkwwwwwwwwkg", "gksssssssskg", "gkkkkkkkkkkg", "gggggggggggg",
};
static_assert(std::all_of(std::begin(kRows), std::end(kRows),
                          [](std::string_view row) { return row.size() == 12; }));

QImage drawCdDoor() {
    QImage image(12, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            QRgb colour = qRgb(0, 0, 0);
            switch (kRows[y][std::size_t(x)]) {
            case 'g':
                colour = qRgb(128, 128, 128);
                break; // clGray frame
            case 'w':
                colour = qRgb(255, 255, 255);
                break; // clWhite symbol
            case 's':
                colour = qRgb(192, 192, 192);
                break; // clSilver shading
            default:
                break; // clBlack ground
            }
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

} // namespace

QImage Im_CD_C() {
    static const QImage picture = drawCdDoor();
    return picture;
}

} // namespace dravik::pictures
