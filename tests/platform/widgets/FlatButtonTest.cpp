// The one flat button of every panel: its caption over a darker copy, pressed by the keyboard
// as by the mouse, a focus mark only while the keyboard is in use, and a push button to
// screen readers. Also what screen readers meet of the other controls.
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest/QTest>

#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace dravik;

namespace {

// A blue window with a red "hide setup >>>" button and, beside it, a swatch.
struct ButtonOnWindow : ::testing::Test {
    Panel window;
    FlatButton *button = nullptr;
    Panel *swatch = nullptr;

    void SetUp() override {
        window.setColor(clBlue);
        window.resize(300, 100);
        button = makeFlatButton(&window, QStringLiteral("Button"), QStringLiteral("hide setup >>>"),
                                QRect(10, 10, 121, 17), clRed, {0, 1},
                                QStringLiteral("Closes the panel"));
        swatch = new Panel(&window);
        swatch->setGeometry(150, 10, 65, 14);
        swatch->setColor(clLime);
        swatch->setTakesKeyboard(true);
        swatch->setSpokenName(QStringLiteral("Bar colour"), Panel::Says::Colour);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QImage shot(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The bounding box of the pixels of exactly that colour.
QRect inkOf(const QImage &img, TColor colour) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == toQColor(colour))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(ButtonOnWindow, CaptionLiesOverItsNavyCopyAtTheOffset) {
    for (const QPoint offset : {QPoint(0, 1), QPoint(1, 1)}) {
        button->setShadowOffset(offset);
        const QImage img = shot(button);
        const QRect front = inkOf(img, clRed), copy = inkOf(img, clNavy);
        ASSERT_FALSE(front.isEmpty());
        ASSERT_FALSE(copy.isEmpty()) << "no navy copy drawn";
        EXPECT_EQ(copy.bottom(), front.bottom() + offset.y());
        if (offset.x() > 0) {
            EXPECT_EQ(copy.right(), front.right() + offset.x());
        }
    }
}

TEST_F(ButtonOnWindow, SpaceEnterAndReturnPressItAsAClickDoes) {
    QSignalSpy clicks(button, &FrameworkControl::clicked);
    button->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(button, key);
    EXPECT_EQ(clicks.count(), 3);
    QTest::keyClick(button, Qt::Key_X);
    EXPECT_EQ(clicks.count(), 3);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(clicks.count(), 4);
    button->setEnabled(false);
    button->click();
    EXPECT_EQ(clicks.count(), 4) << "a disabled button does nothing";
}

TEST_F(ButtonOnWindow, TabReachesItButAMouseClickGivesNoFocus) {
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus(); // the window's activation focuses its first control
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_FALSE(button->hasFocus());
    swatch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(swatch, Qt::Key_Backtab);
    EXPECT_TRUE(button->hasFocus());
}

TEST_F(ButtonOnWindow, FocusMarkShowsOnlyWhileTheKeyboardIsInUse) {
    for (FrameworkControl *control :
         {static_cast<FrameworkControl *>(button), static_cast<FrameworkControl *>(swatch)}) {
        const std::string name = control->objectName().toStdString();
        window.setFocus();
        const QImage plain = shot(control);
        // Focused by the program, not by a key: the design's pixels alone.
        control->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(290, 90)); // the mouse in use
        control->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(shot(control), plain) << name;
        // Reached by Tab: marked.
        window.setFocus();
        control->setFocus(Qt::TabFocusReason);
        const QImage marked = shot(control);
        EXPECT_NE(marked, plain) << name;
        // The mark is black and white, inside the control.
        EXPECT_FALSE(inkOf(marked, rgbColor(255, 255, 255)).isEmpty()) << name;
        // The mouse used again: gone while the focus stays.
        QTest::mousePress(swatch, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(swatch, Qt::LeftButton, {}, QPoint(2, 2));
        ASSERT_TRUE(control->hasFocus()) << name;
        EXPECT_EQ(shot(control), plain) << name;
        // A key brings it back.
        QTest::keyClick(control, Qt::Key_Shift);
        EXPECT_EQ(shot(control), marked) << name;
    }
}

TEST_F(ButtonOnWindow, ScreenReadersMeetPushButtonsNamedWithWhatTheyShowAndPressThem) {
    QAccessibleInterface *b = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->role(), QAccessible::Button);
    EXPECT_EQ(b->text(QAccessible::Name), "hide setup >>>");
    EXPECT_EQ(b->text(QAccessible::Description), "Closes the panel");
    QAccessibleInterface *s = QAccessible::queryAccessibleInterface(swatch);
    EXPECT_EQ(s->role(), QAccessible::Button);
    EXPECT_EQ(s->text(QAccessible::Name), "Bar colour: lime (#00FF00)");
    swatch->setColor(rgbColor(0x3A, 0x6E, 0xA5));
    EXPECT_EQ(s->text(QAccessible::Name), "Bar colour: #3A6EA5");

    QSignalSpy clicks(swatch, &FrameworkControl::clicked);
    ASSERT_NE(s->actionInterface(), nullptr);
    const QString press = QAccessibleActionInterface::pressAction();
    ASSERT_TRUE(s->actionInterface()->actionNames().contains(press));
    s->actionInterface()->doAction(press);
    EXPECT_EQ(clicks.count(), 1);

    // A captioned panel says its caption.
    swatch->setSpokenName(QStringLiteral("Size unit"), Panel::Says::Caption);
    swatch->setCaption(QStringLiteral("Mbyt"));
    EXPECT_EQ(s->text(QAccessible::Name), "Size unit: Mbyt");
}

TEST_F(ButtonOnWindow, DrawnCopiesAreLeftOutAndHoldersLookedThroughInReadingOrder) {
    // A holder at the bottom with a text and its copy, and a text above it.
    auto *holder = new Panel(&window);
    holder->setGeometry(0, 50, 300, 40);
    holder->setSpoken(FrameworkControl::Spoken::Through);
    auto *copy = new FrameworkLabel(holder);
    copy->setText(QStringLiteral("Colour:"));
    copy->move(9, 6);
    copy->setSpoken(FrameworkControl::Spoken::Hidden);
    auto *text = new FrameworkLabel(holder);
    text->setText(QStringLiteral("Colour:"));
    text->move(8, 5);
    auto *title = new FrameworkLabel(&window);
    title->setText(QStringLiteral("Title"));
    title->move(200, 30);
    title->lower(); // first among the window's children, yet read after the button row

    QAccessibleInterface *w = QAccessible::queryAccessibleInterface(&window);
    QStringList names;
    for (int i = 0; i < w->childCount(); ++i)
        names << w->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names,
              QStringList({"hide setup >>>", "Bar colour: lime (#00FF00)", "Title", "Colour:"}));
    QAccessibleInterface *t = QAccessible::queryAccessibleInterface(text);
    EXPECT_EQ(t->parent(), w) << "the holder is looked through upwards too";
    EXPECT_EQ(w->indexOfChild(t), 3);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(copy)->state().invisible);
}
