// The main window on a screen scaled by a fraction (QT_SCALE_FACTOR 1.25, 1.5 or 1.75; also
// run at 1 for the design's own pixels): it paints without Qt's complaints, the free size
// keeps its gap to the unit letter, and a bar's frame is as thick on every side. The desktop
// checks run it on X11 too, where the screen shows what the repaints left.
#include "alerts/AlertSettings.h"
#include "tests/window/WindowFixture.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "settings/SetupActions.h"
#include "strip/DriveRows.h"
#include "strip/UsageBar.h"
#include "window/panels/SlidePanels.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>

namespace dravik::test {
namespace {

// What Qt says while the window paints; the painting faults among it.
QStringList heard;
QtMessageHandler previousHandler = nullptr;

void listen(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    heard << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

bool isPaintingFault(const QString &message) {
    return message.contains(QStringLiteral("Recursive repaint")) ||
           message.contains(QStringLiteral("engine == 0")) ||
           message.contains(QStringLiteral("paintEngine: Should no longer be called"));
}

class FractionalScale : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        heard.clear();
        previousHandler = qInstallMessageHandler(listen);
        auto v = std::make_unique<MountedVolumes>();
        v->drives['C'] = ::dravik::testing::FakeDrive{}; // 1,000 of 4,000 bytes free
        // The design's own pixels: the sizes below would put C: at a low-space level.
        alerts::AlertSettings off;
        off.enabled = false;
        ASSERT_EQ(alerts::saveAlertSettings(off), "");
        start(std::move(v));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->refresh();
        QApplication::processEvents();
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        WindowFixture::TearDown();
    }

    qreal scale() const { return form->devicePixelRatio(); }
    // What the window puts on the screen, in screen pixels. Only a real window system shows
    // what the repaints left: the offscreen platform keeps a scaled window's pixels in a store
    // of its unscaled size, so there the window is rendered afresh instead.
    // On X11 the server keeps nothing drawn outside the window's shape, nor anything of a
    // window the window manager has just resized: the pixels come with the repaint of the
    // exposure. So the window is painted again after the server's word, until what the screen
    // shows no longer changes.
    QImage screen() const {
        form->repaint();
        QApplication::processEvents();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            return form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage shot, before;
        for (int looks = 0; looks < 10 && (shot.isNull() || shot != before); ++looks) {
            before = shot;
            QGuiApplication::sync();
            form->repaint();
            QGuiApplication::sync();
            shot = form->windowHandle()->screen()->grabWindow(form->winId()).toImage();
        }
        return shot.convertToFormat(QImage::Format_RGB32);
    }
    // The screen pixels a layout rectangle covers.
    QRect onScreen(const QRect &layout) const {
        const qreal s = scale();
        const int left = int(std::lround(layout.left() * s)),
                  top = int(std::lround(layout.top() * s));
        const int right = int(std::lround((layout.left() + layout.width()) * s));
        const int bottom = int(std::lround((layout.top() + layout.height()) * s));
        return {left, top, right - left, bottom - top};
    }
};

TEST_F(FractionalScale, PaintsWithoutQtsComplaints) {
    EXPECT_EQ(scale(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    // Shown, refreshed, a panel slid open and closed: every kind of repaint the rows see.
    form->slidePanels().About1Click();
    while (form->slidePanels().timer2().isActive())
        form->slidePanels().Timer2Timer();
    form->slidePanels().SpeedButton1Click();
    while (form->slidePanels().timer3().isActive())
        form->slidePanels().Timer3Timer();
    form->refresh();
    (void)screen();
    QStringList faults;
    for (const QString &message : heard)
        if (isPaintingFault(message))
            faults << message;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The first inked column of a label's text and one past its last, in layout pixels, as an
// unscaled screen shows it.
std::pair<int, int> inkColumns(const FrameworkLabel *label) {
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(label->font());
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), int(label->alignment()) | Qt::AlignTop | Qt::TextSingleLine,
                     label->text());
    painter.end();
    int first = image.width(), end = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y))) {
                first = std::min(first, x);
                end = std::max(end, x + 1);
            }
    return {first, end};
}

// Runs of `colour` from each end of a line of pixels.
int runFrom(const QImage &image, QPoint start, QPoint step, QRgb colour, int limit) {
    int n = 0;
    for (QPoint p = start; n < limit && image.valid(p) && image.pixel(p) == colour; p += step)
        ++n;
    return n;
}

TEST_F(FractionalScale, ABarsFrameIsAsThickOnEverySideAndItsFreePartWhereItsNumbersSay) {
    auto *bar = rowControl<CanvasImage>(form.get(), row::Im, 1);
    ASSERT_NE(bar, nullptr);
    const QRect r = onScreen(bar->geometry());
    const QRgb frame = toQColor(form->model().settings.BorderColor).rgb();
    const QPoint middle = r.center();
    // Repainted with other numbers too: only what changed is painted then.
    for (std::uint64_t free : {1000, 3000, 2000}) { // free ends right of the type icon
        volumes->drives['C'].space = volumes::FreeSpace{free, 4000};
        form->refresh();
        const QImage shot = screen();
        // The frame's outer edges as painted, looked for a pixel either side of the layout's.
        auto outer = [&](QPoint from, QPoint step) {
            for (int n = 0; n < 3; ++n, from += step)
                if (shot.valid(from) && shot.pixel(from) == frame)
                    return from;
            return from;
        };
        const int left =
            runFrom(shot, outer({r.left() - 1, middle.y()}, {1, 0}), {1, 0}, frame, r.width());
        const int right =
            runFrom(shot, outer({r.right() + 1, middle.y()}, {-1, 0}), {-1, 0}, frame, r.width());
        const int top =
            runFrom(shot, outer({middle.x(), r.top() - 1}, {0, 1}), {0, 1}, frame, r.height());
        const int bottom =
            runFrom(shot, outer({middle.x(), r.bottom() + 1}, {0, -1}), {0, -1}, frame, r.height());
        // One layout pixel: as many screen pixels as the scale rounds to, on every side.
        const int thick = std::max(1, int(std::lround(scale())));
        EXPECT_EQ(left, thick) << "left, " << free << " free";
        EXPECT_EQ(right, thick) << "right, " << free << " free";
        EXPECT_EQ(top, thick) << "top, " << free << " free";
        EXPECT_EQ(bottom, thick) << "bottom, " << free << " free";

        // The free part (the fuchsia gradient: red and blue) ends where its columns do, and
        // nothing of an earlier, wider one is left.
        int freeEnd = -1;
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, middle.y());
            if (qRed(p) > 0 && qBlue(p) > 0 && qGreen(p) == 0)
                freeEnd = x + 1;
        }
        const int columns = freeWidth(bar->width(), std::int64_t(free), 4000);
        const int wanted = qRound((bar->x() + columns) * scale());
        EXPECT_NEAR(freeEnd, wanted, 1) << free << " free: " << columns << " columns";
    }
}

TEST_F(FractionalScale, TheFreeSizeKeepsItsGapToTheUnitLetter) {
    auto *size = rowControl<FrameworkLabel>(form.get(), row::LSize, 1);
    auto *shadow = rowControl<FrameworkLabel>(form.get(), row::LSizeShad, 1);
    auto *unit = rowControl<FrameworkLabel>(form.get(), row::LSizeByte, 1);
    auto *bar = rowControl<CanvasImage>(form.get(), row::Im, 1);
    ASSERT_TRUE(size && shadow && unit && bar);
    // Every unit letter after sizes ending in each digit.
    const std::uint64_t sizes[] = {1000,       1234567891,  98765432102, 123456783,   4567890124,
                                   5678901235, 10987654326, 2222222227,  33333333338, 4444444449};
    for (int unitStep = 0; unitStep < 4; ++unitStep) {
        for (std::uint64_t free : sizes) {
            volumes->drives['C'].space = volumes::FreeSpace{free, 100000000000ULL};
            form->refresh();
            const QImage shot = screen();
            const QRgb digits = size->fontColor().rgb(), shade = shadow->fontColor().rgb(),
                       letter = unit->fontColor().rgb();
            // The rightmost digit pixel (front or shadow) and the leftmost pixel of the unit
            // letter, inside the bar they are drawn over (beyond it the desktop shows).
            const QRect line = onScreen(QRect(
                size->x(), bar->y() + 1, unit->x() + unit->width() - size->x(), bar->height() - 2));
            const int unitLeft = onScreen(unit->geometry()).left();
            int digitsEnd = -1, letterStart = shot.width();
            for (int y = line.top(); y <= line.bottom(); ++y)
                for (int x = line.left(); x <= line.right(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    if ((p == digits || p == shade) && x < unitLeft)
                        digitsEnd = std::max(digitsEnd, x);
                    if (p == letter)
                        letterStart = std::min(letterStart, x);
                }
            const std::string what = (size->text() + QLatin1Char(' ') + unit->text()).toStdString();
            ASSERT_GE(digitsEnd, 0) << "no digits seen: " << what;
            ASSERT_LT(letterStart, shot.width()) << "no unit letter seen: " << what;
            // The design's gap between the shadow's last column and the letter's first, in
            // layout pixels, grown with the screen; each glyph's edge may round a screen pixel
            // inwards, as the fonts are drawn at the screen's size.
            const int designGap =
                (unit->x() + inkColumns(unit).first) - (shadow->x() + inkColumns(shadow).second);
            const int gap = letterStart - digitsEnd - 1;
            EXPECT_GE(gap, int(std::floor(designGap * scale())) - 2)
                << what << ": design gap " << designGap << " layout pixels";
        }
        form->setupActions().Panel15Click();
    }
}

} // namespace
} // namespace dravik::test
