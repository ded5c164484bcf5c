/*
 * Checks the choice and fitting of the window font, and how a label sizes, paints and describes
 * its text. The font tests call the free functions directly; the family order they change is
 * shared by the whole program, so it has to be put back. The label tests place one label on a
 * window of a known colour, change a property, and compare either its geometry with widths
 * measured in the label's own font or the rendered window pixel by pixel. Many set a deliberately
 * wrong geometry first, so that a refit, or its absence, can be seen.
 */
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/WindowFont.h"

#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

using dravik::defaultWindowFontFamilies;
using dravik::fittedToWidth;
using dravik::FrameworkLabel;
using dravik::inkRight;
using dravik::setWindowFontFamilies;
using dravik::windowFont;
using dravik::windowFontFamily;

namespace {

const QColor Key(128, 0, 0); // the window's see-through colour

// A label on a window-like parent filled with the key colour.
struct LabelOnWindow : ::testing::Test {
    QWidget window;
    FrameworkLabel *label = nullptr;

    void SetUp() override {
        window.resize(200, 40);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, Key);
        window.setPalette(p);
        window.setAutoFillBackground(true);
        label = new FrameworkLabel(&window);
        label->setFont(windowFont());
        // Comes after the font, because a font change refits the label and would replace this
        // geometry.
        label->setGeometry(20, 10, 8, 13);
    }
    QImage pixels() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Measures with the font the label has at the time of the call, so an expected width must be
    // computed after a font change, not before it.
    int advance(const QString &text) const {
        return QFontMetrics(label->font()).horizontalAdvance(text);
    }
};

} // namespace

TEST(WindowFont, IsTheCondensedSansAtElevenPixelsOnTheDesignsLineWithoutAntialiasing) {
    for (bool bold : {false, true}) {
        const QFont font = windowFont(bold);
        EXPECT_EQ(font.pixelSize(), 11);
        EXPECT_EQ(font.bold(), bold);
        EXPECT_TRUE(font.styleStrategy() & QFont::NoAntialias);
        EXPECT_EQ(QFontMetrics(font).height(), 13) << "one line is 13 pixels";
        // QFontInfo tells which font was really matched, whereas QFont would only repeat the name
        // asked for. The check therefore needs this family installed.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans Condensed"));
        EXPECT_EQ(QFontInfo(font).bold(), bold);
    }
}

TEST(WindowFont, TakesTheFirstInstalledFamilyOfItsOrder) {
    const struct {
        QStringList order;
        QString family; // what windowFontFamily() answers; empty: the desktop's sans
    } cases[] = {
        {{"No Such Family", "DejaVu Sans Condensed", "DejaVu Sans"}, "DejaVu Sans Condensed"},
        {{"DejaVu Sans", "DejaVu Sans Condensed"}, "DejaVu Sans"},
        {{"No Such Family"}, ""},
    };
    for (const auto &c : cases) {
        // The order applies to the whole program and stays until it is set again. The second case
        // lists both installed families the other way round, so position in the list decides, not
        // a fixed preference.
        setWindowFontFamilies(c.order);
        EXPECT_EQ(windowFontFamily(), c.family) << c.order.join(", ").toStdString();
        if (c.family.isEmpty())
            EXPECT_EQ(QFontInfo(windowFont(true)).family(),
                      QFontInfo(QFont(QStringLiteral("Sans Serif"))).family());
        else
            EXPECT_EQ(QFontInfo(windowFont(true)).family(), c.family);
    }
    // An empty list brings back the default order, which later tests in the same program rely on.
    // The checks in the loop do not stop the test, so this is reached even when one fails.
    setWindowFontFamilies({});
    EXPECT_EQ(windowFontFamily(), defaultWindowFontFamilies().front());
}

TEST(WindowFont, SetsALineCloserOnlyWhereItWouldBeCut) {
    const QFont font = windowFont();
    const QString tip = QStringLiteral("Bottom Right - send programm to right Bottom angle");
    const int whole = inkRight(font, tip);
    EXPECT_EQ(fittedToWidth(font, tip, whole), font) << "fits already";
    // The text has 50 characters, so 49 gaps lie before the last one. Taking off 12 pixels needs
    // about 0.24 per gap, within the limit of 0.4 checked below.
    const QFont closer = fittedToWidth(font, tip, whole - 12);
    EXPECT_LE(inkRight(closer, tip), whole - 12);
    EXPECT_LT(closer.letterSpacing(), 0);
    EXPECT_GE(closer.letterSpacing(), -0.4) << "never tighter than that";
    EXPECT_EQ(closer.pixelSize(), font.pixelSize());
}

TEST_F(LabelOnWindow, FitsItsTextAndMeasuresAnEmptyTextAsOneBlank) {
    label->setText(QStringLiteral("Data disk"));
    EXPECT_EQ(label->geometry(), QRect(20, 10, advance("Data disk"), 13));
    label->setText(QString());
    // An empty text is measured as one blank, so the label does not shrink to zero width.
    EXPECT_EQ(label->geometry(), QRect(20, 10, advance(" "), 13));
    EXPECT_GT(label->width(), 0);
}

TEST_F(LabelOnWindow, RightJustifiedKeepsRightEdgeOthersKeepLeftEdge) {
    const struct {
        Qt::Alignment alignment;
        bool keepsRight;
    } cases[] = {{Qt::AlignRight, true}, {Qt::AlignLeft, false}, {Qt::AlignHCenter, false}};
    for (const auto &c : cases) {
        label->setText(QStringLiteral("0"));
        // Exactly the fitted width of "0", so the only thing that moves an edge afterwards is the
        // longer text. The alignment can be set after it because that alone does not refit.
        label->setGeometry(100, 10, advance("0"), 13);
        label->setAlignment(c.alignment);
        const QRect before = label->geometry();
        label->setText(QStringLiteral("1,205.63"));
        EXPECT_EQ(label->width(), advance("1,205.63"));
        // The right edge stays put only for right justification; a centred label grows to the
        // right from its left edge just as a left-justified one does.
        if (c.keepsRight)
            EXPECT_EQ(label->geometry().right(), before.right());
        else
            EXPECT_EQ(label->x(), before.x());
    }
}

TEST_F(LabelOnWindow, AlignmentChangeAloneDoesNotRefit) {
    label->setText(QStringLiteral("abc"));
    label->setGeometry(50, 10, 70, 13); // not fitted
    label->setAlignment(Qt::AlignRight);
    EXPECT_EQ(label->geometry(), QRect(50, 10, 70, 13));
    label->setFont(windowFont(true)); // a font change does refit, right edge kept
    // The hand-set box ends at 50 + 70 = 120, and the refit counts back from there. The advance is
    // now that of the bold font.
    EXPECT_EQ(label->geometry(), QRect(120 - advance("abc"), 10, advance("abc"), 13));
}

TEST_F(LabelOnWindow, AmpersandIsShownLiterally) {
    label->setText(QStringLiteral("R&D"));
    // Were the ampersand taken as a shortcut mark, it would vanish from the text and the width
    // would be that of "RD".
    EXPECT_EQ(label->width(), advance("R&D"));
    EXPECT_GT(label->width(), advance("RD"));
    label->setFontColor(Qt::yellow);
    const QImage shown = pixels();
    // The ampersand's glyph is painted: more ink than without it.
    int withAmp = 0;
    // Counting pixels of exactly the font colour works because the window font is drawn without
    // antialiasing.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            withAmp += shown.pixel(x, y) == QColor(Qt::yellow).rgb();
    label->setText(QStringLiteral("RD"));
    const QImage rd = pixels();
    int without = 0;
    for (int y = 0; y < rd.height(); ++y)
        for (int x = 0; x < rd.width(); ++x)
            without += rd.pixel(x, y) == QColor(Qt::yellow).rgb();
    EXPECT_GT(withAmp, without);
}

TEST_F(LabelOnWindow, PaintsOnlyWholeGlyphPixelsOverTheWindow) {
    label->setText(QStringLiteral("Backup &Ws 0,9"));
    label->setFontColor(QColor(255, 255, 0));
    label->setFont(windowFont(true));
    const QImage shown = pixels();
    int glyph = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            // Every pixel must be either the window's colour or the full text colour. A blended
            // edge would no longer match the window's colour and would show as a fringe where that
            // colour is see-through.
            ASSERT_TRUE(p == Key.rgb() || p == qRgb(255, 255, 0))
                << "blended pixel at " << x << "," << y << ": " << std::hex << p;
            glyph += p != Key.rgb();
        }
    // Without a minimum of ink, a label that painted nothing would pass the loop above.
    EXPECT_GT(glyph, 20);
}

TEST_F(LabelOnWindow, DisabledTextIsEngraved) {
    label->setText(QStringLiteral("C:"));
    label->setFont(windowFont(true));
    label->setFontColor(Qt::black);
    const QImage enabled = pixels();
    label->setEnabled(false);
    const QImage disabled = pixels();
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128), black = qRgb(0, 0, 0);
    int greyCount = 0, whiteCount = 0;
    // Starts at 1 because each pixel is compared with its neighbour up and to the left.
    for (int y = 1; y < enabled.height(); ++y)
        for (int x = 1; x < enabled.width(); ++x) {
            const bool glyph = enabled.pixel(x, y) == black;
            const bool shifted = enabled.pixel(x - 1, y - 1) == black;
            // Grey goes over white: a pixel that belongs both to the glyph and to the copy shifted
            // one down and right must be grey. With glyph pixels at (30, 15) and (31, 16), the
            // second is grey and (32, 17) is white.
            const QRgb expected = glyph ? grey : shifted ? white : Key.rgb();
            ASSERT_EQ(disabled.pixel(x, y), expected) << x << "," << y;
            greyCount += expected == grey;
            whiteCount += expected == white;
        }
    EXPECT_GT(greyCount, 0);
    EXPECT_GT(whiteCount, 0);
}

TEST_F(LabelOnWindow, AccessibleNameAndDescriptionFollowTextAndHint) {
    label->setText(QStringLiteral("Data"));
    label->setHint(QStringLiteral("DATA (D:) ext4\rTotal Size: 1 b"));
    EXPECT_EQ(label->accessibleName(), QStringLiteral("Data"));
    EXPECT_EQ(label->accessibleDescription(), QStringLiteral("DATA (D:) ext4\rTotal Size: 1 b"));
    label->setText(QString());
    // The blank that stands in for an empty text when measuring must not turn up in the accessible
    // name.
    EXPECT_EQ(label->accessibleName(), QString());
}

TEST_F(LabelOnWindow, SameTextKeepsAGeometrySetByHand) {
    // Setting the text it already has is no change: no refit.
    label->setText(QStringLiteral("abc"));
    label->setGeometry(50, 10, 70, 13);
    label->setText(QStringLiteral("abc"));
    EXPECT_EQ(label->geometry(), QRect(50, 10, 70, 13));
}

TEST_F(LabelOnWindow, FontColourIsAFontChangeAndRefits) {
    // The colour is part of the font: changing it refits like any font change; setting the
    // colour it already has changes nothing.
    const struct {
        Qt::Alignment alignment;
        QColor colour;
        bool refits;
    } cases[] = {
        {Qt::AlignRight, Qt::yellow, true},
        {Qt::AlignLeft, Qt::yellow, true},
        {Qt::AlignRight, Qt::black, false}, // the colour it has
    };
    for (const auto &c : cases) {
        // The previous case may have left the label yellow. Going back to black can itself refit,
        // so the text, alignment and geometry are set after it.
        label->setFontColor(Qt::black);
        label->setText(QStringLiteral("abc"));
        label->setAlignment(c.alignment);
        label->setGeometry(50, 10, 70, 13); // not fitted
        label->setFontColor(c.colour);
        // Both boxes have the fitted width; the right-justified one ends where the hand-set box
        // did, at 50 + 70 = 120.
        const QRect fitted = c.alignment == Qt::AlignRight
                                 ? QRect(120 - advance("abc"), 10, advance("abc"), 13)
                                 : QRect(50, 10, advance("abc"), 13);
        EXPECT_EQ(label->geometry(), c.refits ? fitted : QRect(50, 10, 70, 13))
            << int(c.alignment) << " " << c.colour.name().toStdString();
    }
}

TEST_F(LabelOnWindow, AutoSizeRefitsOnlyWhenSwitchedOn) {
    label->setText(QStringLiteral("abc"));
    label->setGeometry(50, 10, 70, 13);
    label->setAutoSize(true); // already on: no change, no refit
    EXPECT_EQ(label->geometry(), QRect(50, 10, 70, 13));
    label->setAutoSize(false);
    label->setText(QStringLiteral("abcdef"));
    EXPECT_EQ(label->geometry(), QRect(50, 10, 70, 13)) << "no fitting while off";
    // The text set while fitting was off is measured now, so the width is that of "abcdef" and not
    // of the text last fitted.
    label->setAutoSize(true);
    EXPECT_EQ(label->geometry(), QRect(50, 10, advance("abcdef"), 13));
}

TEST_F(LabelOnWindow, MeasuringAnyTextFollowsTheFont) {
    // What the layout pass asks for: the fit of a text other than the label's own, and of
    // the label's own text after a font change.
    label->setText(QStringLiteral("Data"));
    const QRect from(100, 10, 8, 13);
    // The starting box ends at 100 + 8 = 108, the edge that right justification keeps. Text, box
    // and alignment are all passed in, so the answer does not rest on the label's own.
    EXPECT_EQ(label->fittedGeometry(QString(), from, Qt::AlignRight),
              QRect(108 - advance(" "), 10, advance(" "), 13));
    EXPECT_EQ(label->fittedGeometry(QStringLiteral("Data"), from, Qt::AlignLeft),
              QRect(100, 10, advance("Data"), 13));
    // A width remembered from the regular font would be wrong from here on, both for the label's
    // own text and for the blank.
    label->setFont(windowFont(true));
    EXPECT_EQ(label->fittedGeometry(QStringLiteral("Data"), from, Qt::AlignLeft).width(),
              QFontMetrics(windowFont(true)).horizontalAdvance("Data"));
    EXPECT_EQ(label->fittedGeometry(QString(), from, Qt::AlignLeft).width(),
              QFontMetrics(windowFont(true)).horizontalAdvance(" "));
}

// A label megabytes long (a store may hold one) is laid out only where it can be seen: the end
// of a right-justified one, the start of a left-justified one. It still holds all its text.
TEST_F(LabelOnWindow, AHugeTextShowsTheEndNearestItsAnchoredEdge) {
    const QString head = QStringLiteral("HEAD ") + QString(3000, u'a');
    const QString tail = QString(3000, u'b') + QStringLiteral(" TAIL");
    // Head and tail have 3005 characters each, so this holds 4,006,010. They differ in letters and
    // in their end words, so the pixels tell which end was laid out.
    const QString huge = head + QString(4'000'000, u'm') + tail;
    const struct {
        Qt::Alignment alignment;
        // Cut to 4096 characters, the 3005 of the head or tail plus 1091 of the filler next to it.
        QString seen; // what a label of no more than it shows at that edge
    } cases[] = {{Qt::AlignLeft, head + QString(4096 - head.size(), u'm')},
                 {Qt::AlignRight, QString(4096 - tail.size(), u'm') + tail}};
    for (const auto &c : cases) {
        label->setAlignment(c.alignment);
        label->setText(c.seen);
        label->move(0, 10);
        // The window is made exactly as wide as the label, so the comparison covers every column
        // of it.
        window.resize(label->width(), 40);
        const QImage expected = pixels();
        const QSize extent = label->size();
        label->setText(huge);
        // Replacing the text may refit the label from either edge, so it is put back at the left
        // before the pictures are compared.
        label->move(0, 10);
        EXPECT_EQ(label->text(), huge);
        // The extent is that of the 4096 characters shown, not of the millions held; text() above
        // still returns them all.
        EXPECT_EQ(label->size(), extent);
        EXPECT_EQ(label->textExtent(huge), extent);
        EXPECT_EQ(pixels(), expected);
    }
}
