// A style sheet held back until its widget first shows: nothing of it before, all of it from
// the first paint on, the last one asked winning, and the widget's own children untouched.
#include "platform/widgets/LateStyleSheet.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace dravik;

namespace {

// Drives setStyleSheetWhenShown on a real list widget and judges it by the sheet the widget holds
// and by the colour it paints. The fixture puts the list on a window that is still hidden, so a
// test can ask for one or two sheets before it shows the window and waits for exposure. The
// expected text comes from the same helper as the sheet asked for, so the two compare as whole
// strings. The last test turns the order round and shows the window before it asks.
QColor middleOf(QWidget *w) {
    const QImage picture = w->grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// The border is removed so that the view's own background fills the list; "#ff0000" takes the
// place of %1.
QString backgroundSheet(const char *colour) {
    return QStringLiteral("QAbstractItemView { background-color: %1; border: none; }")
        .arg(QLatin1String(colour));
}

struct ListOnHiddenWindow : ::testing::Test {
    QWidget window;
    // The window is the parent and deletes the list. It is declared first because this initializer
    // needs it already built.
    QListWidget *list = new QListWidget(&window);

    void SetUp() override {
        window.resize(200, 120);
        list->setGeometry(10, 10, 150, 90);
    }
};

TEST_F(ListOnHiddenWindow, TheSheetWaitsForTheFirstShowAndThenPaints) {
    setStyleSheetWhenShown(list, backgroundSheet("#ff0000"));
    EXPECT_TRUE(list->styleSheet().isEmpty()) << "parsed before anything shows";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(list->styleSheet(), backgroundSheet("#ff0000"));
    // The list has no items, so the middle pixel of its viewport is plain background.
    EXPECT_EQ(middleOf(list->viewport()), QColor(Qt::red));
}

TEST_F(ListOnHiddenWindow, TheLastSheetAskedBeforeTheShowIsTheOneTaken) {
    setStyleSheetWhenShown(list, backgroundSheet("#ff0000"));
    setStyleSheetWhenShown(list, backgroundSheet("#0000ff"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(list->styleSheet(), backgroundSheet("#0000ff"));
    EXPECT_EQ(middleOf(list->viewport()), QColor(Qt::blue));
}

TEST_F(ListOnHiddenWindow, TheWidgetsOwnChildrenAreLeftAlone) {
    // A QPointer turns null when its object is deleted, so these two tell later whether the list's
    // inner widgets survived.
    const QPointer<QWidget> viewport = list->viewport();
    const QPointer<QScrollBar> scrollBar = list->verticalScrollBar();
    setStyleSheetWhenShown(list, backgroundSheet("#ff0000"));
    // The second request matters here: it has to replace the first waiting sheet without taking
    // the list's real children along.
    setStyleSheetWhenShown(list, backgroundSheet("#00ff00"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(viewport) << "a child of the list was deleted with the waiting sheet";
    EXPECT_TRUE(scrollBar);
}

TEST_F(ListOnHiddenWindow, AShowingWidgetTakesItAtOnceAndLaterShowsChangeNothing) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    setStyleSheetWhenShown(list, backgroundSheet("#0000ff"));
    // No event loop runs between the call and this check, so the sheet has to be set inside the
    // call itself.
    EXPECT_EQ(list->styleSheet(), backgroundSheet("#0000ff"));

    // A sheet set directly after the first show stays through a hide and a show.
    list->setStyleSheet(backgroundSheet("#00ff00"));
    // This gives the list a second show. If the blue sheet were still applied on shows, it would
    // replace the green one here.
    list->hide();
    list->show();
    EXPECT_EQ(list->styleSheet(), backgroundSheet("#00ff00"));
}

} // namespace
