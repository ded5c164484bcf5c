// Draws every picture as the strip shows it, on light and dark desktops and over the usage
// bar, enlarged 8 times without smoothing, so the pictures can be judged by eye:
//   pictures_sheet /tmp/pictures-sheet.png
#include "strip/pictures/DrivePictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

using namespace dravik::pictures;

namespace {

// The see-through rule of the image control: the bottom-left pixel's colour vanishes.
QImage seeThrough(const QImage &picture) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == key)
                out.setPixel(x, y, 0);
    return out;
}

// A usage bar like the strip's: free part, used part, each darkening downwards, in a frame.
void paintBar(QPainter &p, int x, int y, int width, int freeWidth) {
    for (int row = 0; row < 13; ++row) {
        const double k = 1.0 - row / 13.0;
        p.fillRect(x, y + row, width, 1, QColor(0, 0, int(255 * k)));
        p.fillRect(x, y + row, freeWidth, 1, QColor(int(255 * k), 0, int(255 * k)));
    }
    p.setPen(QColor(0, 255, 255));
    p.drawRect(x, y, width - 1, 12);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const char *path = argc > 1 ? argv[1] : "/tmp/pictures-sheet.png";
    const std::vector<QImage> types = {Image_rem_b(), Image_hdd_b(), Image_net_b(), Image_cd_b(),
                                       Image_un_b()};
    const QColor desktops[] = {QColor(36, 40, 48), QColor(235, 235, 230), QColor(60, 110, 60)};

    const int cell = 58;
    QImage sheet(cell * 5 + 8, 250, QImage::Format_RGB32);
    sheet.fill(QColor(24, 24, 28));
    QPainter p(&sheet);

    // Rows 1-3: each picture at its real size and at 35 x 35 on three desktops.
    for (int d = 0; d < 3; ++d) {
        const int y = 4 + d * 40;
        p.fillRect(0, y - 2, sheet.width(), 39, desktops[d]);
        for (std::size_t i = 0; i < types.size(); ++i) {
            const int x = 4 + int(i) * cell;
            p.drawImage(x, y, seeThrough(types[i]));
            p.drawImage(
                QPoint(x + 38, y + 10),
                seeThrough(types[i].scaled(15, 15, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        }
    }

    // Row 4: the strip rows, icon over the bar's left end, CD door after the letter.
    const int rowY = 128;
    p.fillRect(0, rowY - 4, sheet.width(), 5 * 14 + 8, desktops[0]);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const int y = rowY + int(i) * 14;
        paintBar(p, 4, y + 1, 150, 40 + int(i) * 20);
        p.drawImage(QPoint(6, y), seeThrough(types[i].scaled(15, 15, Qt::IgnoreAspectRatio,
                                                             Qt::FastTransformation)));
        QFont font("Sans", 7, QFont::Bold);
        p.setFont(font);
        p.setPen(QColor(0, 255, 0));
        p.drawText(QRect(156, y, 14, 13), Qt::AlignLeft | Qt::AlignVCenter, "D:");
        p.drawImage(QPoint(170, y + 1), Im_CD_C());
    }

    // Row 5: the tray icon at each drawn size on dark and light panels.
    const int trayY = 210;
    const QIcon tray = trayIcon();
    int x = 4;
    for (const QColor &panel : {desktops[0], desktops[1]}) {
        p.fillRect(x - 2, trayY - 2, 16 + 22 + 24 + 32 + 14, 36, panel);
        for (int size : {16, 22, 24, 32}) {
            p.drawPixmap(x, trayY, tray.pixmap(size));
            x += size + 2;
        }
        x += 8;
    }
    p.end();

    const QImage big =
        sheet.scaled(sheet.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!big.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("%s\n", path);
    return 0;
}
