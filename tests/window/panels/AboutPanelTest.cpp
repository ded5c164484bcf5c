// The About panel's content, its picture and its mail link.
#define QTEST_QPA_MOUSE_HANDLING
#include "tests/window/panels/PanelsFixture.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "window/MainMenu.h"
#include "window/panels/AboutPicture.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace dravik::test {
namespace {

using AboutPanelTest = PanelsFixture;

// One line of the panel, drawn twice: the coloured front and the navy copy beneath it. The copy
// has its own text because one pair differs: "Space on all discs." has its full stop only in
// front.
struct Text {
    const char *front;
    TColor colour;
    QPoint at;
    const char *copy; // the navy copy's text, one pixel right and lower
};

TEST_F(AboutPanelTest, EveryTextLiesOverItsNavyCopy) {
    const Text texts[] = {
        {"Dravik", clYellow, {144, 11}, "Dravik"},
        {"Programm showing", clYellow, {113, 27}, "Programm showing"},
        {"Name, Type, File System,", clYellow, {93, 41}, "Name, Type, File System,"},
        {"Free, Used and Total", clYellow, {102, 55}, "Free, Used and Total"},
        {"Space on all discs.", clYellow, {109, 70}, "Space on all discs"},
        {"Designing and Programming:", clAqua, {38, 115}, "Designing and Programming:"},
        {"mail to:", clYellow, {36, 147}, "mail to:"},
    };
    // Only the panel's own labels are taken, in the order of its child list. Qt paints later
    // children over earlier ones, so the index tells which label lies on top.
    const QList<FrameworkLabel *> labels =
        about->Panel1()->findChildren<FrameworkLabel *>(QString(), Qt::FindDirectChildrenOnly);
    // Front and copy mostly share their text, so the colour is needed to tell them apart. Null
    // means no such label, and the callers assert on it before using the pointer.
    auto find = [&labels](const QString &text, QColor colour) -> FrameworkLabel * {
        for (FrameworkLabel *l : labels)
            if (l->text() == text && l->fontColor() == colour)
                return l;
        return nullptr;
    };
    for (const Text &t : texts) {
        FrameworkLabel *front = find(QString::fromLatin1(t.front), toQColor(t.colour));
        ASSERT_NE(front, nullptr) << t.front;
        EXPECT_EQ(front->pos(), t.at) << t.front;
        EXPECT_TRUE(front->font().bold()) << t.front;
        FrameworkLabel *copy = find(QString::fromLatin1(t.copy), toQColor(clNavy));
        ASSERT_NE(copy, nullptr) << t.copy;
        // For the title at (144, 11) the copy must be at (145, 12).
        EXPECT_EQ(copy->pos(), t.at + QPoint(1, 1)) << t.copy;
        // The copy lies beneath: made first among the panel's children.
        EXPECT_LT(labels.indexOf(copy), labels.indexOf(front)) << t.front;
    }
    EXPECT_EQ(about->Label107()->text(), "dravik@example.org");
    EXPECT_EQ(about->Label107()->pos(), QPoint(78, 147));
    // Unlike the other pairs, the mail link rests exactly on its navy copy. The offset appears
    // only when the link rises under the pointer.
    EXPECT_EQ(about->Label109()->pos(), QPoint(78, 147));
    EXPECT_EQ(about->Label107()->fontColor(), toQColor(clLime));
    EXPECT_EQ(about->Label109()->fontColor(), toQColor(clNavy));
    EXPECT_TRUE(about->Label107()->font().underline());
    EXPECT_EQ(about->Label107()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about->SpeedButton1()->geometry(), QRect(103, 91, 121, 17));
}

TEST_F(AboutPanelTest, PictureSitsInItsSeeThroughRing) {
    EXPECT_EQ(about->Panel4()->geometry(), QRect(11, 10, 82, 99));
    EXPECT_EQ(about->Panel4()->color(), clNavy);
    EXPECT_EQ(about->Panel2()->geometry(), QRect(8, 8, 81, 97));
    EXPECT_EQ(about->Panel2()->color(), rgbColor(192, 220, 192));
    EXPECT_EQ(about->Panel3()->geometry(), QRect(6, 7, 69, 84));
    EXPECT_EQ(about->Panel3()->color(), clMaroon);
    // The picture leaves an even border of two pixels in Panel3: 2 + 65 + 2 = 69 across and 2 + 80
    // + 2 = 84 down.
    EXPECT_EQ(about->Image25()->geometry(), QRect(2, 2, 65, 80));
    EXPECT_TRUE(about->Panel1()->isHidden()) << "hidden until first opened";

    const QImage picture = aboutPicture();
    // The size must match Image25, and it is asserted first so that the pixel count below runs
    // over the whole picture and not over an empty one.
    ASSERT_EQ(picture.size(), QSize(65, 80));
    // Counts the pixels that have exactly Panel3's maroon. Each comparison adds 0 or 1, and a
    // single hit is enough to fail.
    int keyPixels = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            keyPixels += QColor(picture.pixel(x, y)) == toQColor(clMaroon);
    EXPECT_EQ(keyPixels, 0) << "the key colour would be see-through";
    EXPECT_FALSE(picture.hasAlphaChannel());
    EXPECT_FALSE(about->Image25()->accessibleName().isEmpty());
    EXPECT_FALSE(about->Image25()->accessibleDescription().isEmpty());
}

TEST_F(AboutPanelTest, MailLinkHandsTheComposedUriToTheLauncher) {
    const QString expected = QStringLiteral(
        "mailto:dravik@example.org?subject=From_Dravik_User&Body=Hello%20Dravik.%0D%0AI%20wants"
        "%20to%20ask%20You...");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The panel starts hidden, so it has to be opened before its labels can take a click.
    ASSERT_EQ(openAbout(), 93);
    QTest::mouseClick(about->Label107(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(launcher->uris, QStringList{expected});
    // Both labels share one place, so the copy has to be brought to the front or the click would
    // land on Label107 again.
    about->Label109()->raise(); // the navy copy answers the same way
    QTest::mouseClick(about->Label109(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(launcher->uris, (QStringList{expected, expected}));

    // The URI is a valid mailto: with its body's blanks and line break encoded.
    const QUrl url(expected, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "dravik@example.org");
    // Decoding must give back the blanks from %20 and the line break from %0D%0A, which shows that
    // the body survives as one query value.
    EXPECT_EQ(QUrlQuery(url).queryItemValue("Body", QUrl::FullyDecoded),
              "Hello Dravik.\r\nI wants to ask You...");
}

TEST_F(AboutPanelTest, MailLinkRisesUnderThePointer) {
    // The link moves one pixel left and up, from (78, 147) to (77, 146), and leaving must undo
    // exactly that. The handlers are called directly first, then reached through events, which
    // also covers their wiring.
    about->Label107MouseEnter();
    EXPECT_EQ(about->Label107()->pos(), QPoint(77, 146));
    about->Label107MouseLeave();
    EXPECT_EQ(about->Label107()->pos(), QPoint(78, 147));

    // Through real enter and leave events.
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, so the position can be checked on the next line
    // without running the event loop.
    QCoreApplication::sendEvent(about->Label107(), &enter);
    EXPECT_EQ(about->Label107()->pos(), QPoint(77, 146));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(about->Label107(), &leave);
    EXPECT_EQ(about->Label107()->pos(), QPoint(78, 147));
}

// The faces and texts carry the window drag and the main menu; the picture does not.
TEST_F(AboutPanelTest, SurfacesCarryTheMainMenu) {
    for (FrameworkControl *c : about->surfaces())
        EXPECT_EQ(c->popupMenu(), form->mainMenu().PopupMenu1()) << c->objectName().toStdString();
    EXPECT_EQ(about->Image25()->popupMenu(), nullptr);
    // The loop above would pass on an empty list, so a least number of surfaces is required too.
    EXPECT_GE(about->surfaces().size(), 20u);
}

} // namespace
} // namespace dravik::test
