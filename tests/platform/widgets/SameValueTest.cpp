// Setting a control to what it already is costs nothing on the screen: no repaint, no refit.
// The scan sets every present row's texts, pictures and hints on every refresh.
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "tests/support/WidgetEvents.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace dravik;

// Builds a label and an image, shows them, then calls their setters again with values they already
// have and expects the event recorder to stay empty. The table pairs a name for the failure
// message with a call, and each call runs under its own recorder on the window. One real text
// change at the end shows that the recorder does see a paint when there is one.
TEST(SameValue, SettersOfWhatIsAlreadySoRepaintNothing) {
    QWidget window;
    window.resize(200, 100);
    auto *label = new FrameworkLabel(&window);
    label->setObjectName(QStringLiteral("label"));
    label->setText(QStringLiteral("1,234"));
    label->setFontColor(Qt::yellow);
    label->setAlignment(Qt::AlignRight);
    label->setHint(QStringLiteral("a\rb"));
    auto *image = new CanvasImage(&window);
    image->setObjectName(QStringLiteral("image"));
    image->setGeometry(0, 40, 20, 10);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    image->setPicture(picture);
    image->setStretch(true);
    image->setTransparent(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the events of the first show run out, so that they are not counted against the first
    // setter below.
    QTest::qWait(20);

    QImage samePixels(8, 8, QImage::Format_RGB32); // another image of the same pixels
    samePixels.fill(Qt::green);
    // Some rows give the same value in another form, such as yellow as 255, 255, 0. Auto size,
    // enabled and visible were not set above, so those rows rest on the state the label is already
    // in.
    const std::pair<const char *, std::function<void()>> sets[] = {
        {"text", [&] { label->setText(QStringLiteral("1,234")); }},
        {"font colour", [&] { label->setFontColor(QColor(255, 255, 0)); }},
        {"alignment", [&] { label->setAlignment(Qt::AlignRight); }},
        {"auto size", [&] { label->setAutoSize(true); }},
        {"hint", [&] { label->setHint(QStringLiteral("a\rb")); }},
        {"enabled", [&] { label->setEnabled(true); }},
        {"visible", [&] { label->setVisible(true); }},
        {"picture", [&] { image->setPicture(picture); }},
        {"picture of the same pixels", [&] { image->setPicture(samePixels); }},
        {"stretch", [&] { image->setStretch(true); }},
        {"see-through colour", [&] { image->setTransparent(true); }},
        {"geometry", [&] { image->setGeometry(0, 40, 20, 10); }},
    };
    for (const auto &[what, set] : sets) {
        // A new recorder for each row, made before the setter runs, keeps one row's events out of
        // the next row's result.
        dravik::testing::WidgetEvents events(&window);
        set();
        // A widget's update() only posts a paint, so the event loop has to run before an empty
        // list means anything.
        QTest::qWait(10);
        EXPECT_TRUE(events.seen.isEmpty()) << what << ": " << events.summary();
    }
    // And a real change still shows.
    dravik::testing::WidgetEvents events(&window);
    label->setText(QStringLiteral("1,235"));
    QTest::qWait(10);
    // Paints are counted by object name, which is why the label was named above. One changed digit
    // has to cost exactly one paint.
    EXPECT_EQ(events.paints[QStringLiteral("label")], 1);
}
