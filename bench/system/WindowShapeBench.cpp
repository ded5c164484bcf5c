// One shape update of a gadget-sized window (422 x 354) with rows of painted children, as
// after each refresh: render, find the visible pixels, compare, set the mask.
#include "platform/system/WindowShape.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// 24 rows of a bar, two texts and an icon, like the drive strip.
struct Gadget {
    QWidget window;
    dravik::WindowShape *shape;
    // The text labels, kept so that a benchmark can change one between updates. They are children
    // of window, which deletes them; the vector holds plain pointers.
    std::vector<QLabel *> sizes;

    Gadget() {
        window.resize(422, 354);
        QPalette palette = window.palette();
        // The same colour as the qRgb(128, 0, 0) that BM_VisibleRegionOnly passes to
        // visibleRegion; the two must change together.
        palette.setColor(QPalette::Window, QColor(128, 0, 0));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        for (int row = 0; row < 24; ++row) {
            const int y = 4 + row * 14;
            auto block = [&](QRect geometry, QColor colour) {
                auto *label = new QLabel(&window);
                label->setGeometry(geometry);
                label->setAutoFillBackground(true);
                QPalette p = label->palette();
                p.setColor(QPalette::Window, colour);
                label->setPalette(p);
                return label;
            };
            // The two bars meet without a gap and end at column 350 in each row. In row 23 the
            // magenta one covers 200 to 280 and the blue one, 70 wide, 281 to 350.
            block(QRect(200, y, 150 - row * 3, 10), Qt::magenta);
            block(QRect(350 - row * 3, y, row * 3 + 1, 10), Qt::blue);
            block(QRect(400, y - 2, 15, 15), Qt::gray);
            auto *size = new QLabel(QStringLiteral("%1,23").arg(row * 37), &window);
            size->setGeometry(100, y - 2, 90, 14);
            QPalette p = size->palette();
            p.setColor(QPalette::WindowText, Qt::yellow);
            size->setPalette(p);
            sizes.push_back(size);
        }
        shape = new dravik::WindowShape(&window);
        // Shown after the children are made: a child added to a window already visible would stay
        // hidden until shown itself.
        window.show();
    }
};

void BM_ShapeUpdateUnchanged(benchmark::State &state) {
    Gadget gadget;
    // A first update outside the timing, so that the loop measures updates of a window that has
    // not changed since the one before.
    gadget.shape->updateNow();
    for (auto _ : state)
        gadget.shape->updateNow();
}
BENCHMARK(BM_ShapeUpdateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ShapeUpdateChanged(benchmark::State &state) {
    Gadget gadget;
    int tick = 0;
    for (auto _ : state) {
        gadget.sizes[0]->setText(QString::number(++tick)); // one size text changes per refresh
        gadget.shape->updateNow();
    }
}
BENCHMARK(BM_ShapeUpdateChanged)->Unit(benchmark::kMicrosecond);

void BM_VisibleRegionOnly(benchmark::State &state) {
    Gadget gadget;
    // Rendered once, outside the loop. In RGB32 a pixel is stored as 0xffRRGGBB, the form qRgb
    // gives, so the two compare directly.
    QImage picture = gadget.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (auto _ : state)
        benchmark::DoNotOptimize(dravik::WindowShape::visibleRegion(picture, qRgb(128, 0, 0)));
}
BENCHMARK(BM_VisibleRegionOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // Set before the QApplication exists, since its constructor picks the platform. A platform
    // named in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
