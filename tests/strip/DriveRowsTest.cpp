/*
 * Checks the rows of controls that a drive strip makes on a form: their places, flags and
 * stacking, the way clicks and keys reach the handlers, and the lookup of a control by prefix and
 * row number. The fixtures differ in what happens before the test body, such as setting the label
 * mode before the build or showing the window before or after it. The lookup tests rename, delete
 * or move controls and compare each reading with a plain search of the form's children. The macro
 * must precede the QTest header: mouse events then enter through the window and go to whatever
 * lies on top at that point, so click tests need a shown window.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest/QTest>

#include <cctype>
#include <functional>

#include "strip/pictures/DrivePictures.h"
#include "tests/support/StripFixture.h"

using namespace dravik;
using namespace dravik::testing;

namespace {

// Adds nothing of its own. The tests on it use rows that are already made, so the build is left to
// the inherited set-up.
class Rows : public StripFixture {};

// The first of form's own children of that name and type.
template <class T>
T *searchByName(const QWidget &form, const char *prefix, int slot) {
    // This asks Qt and not the strip's index, which makes it the yardstick for the index. A child
    // of the right name but another type is passed over, a control nested inside another control
    // is not found, and the answer is null when nothing fits.
    return form.findChild<T *>(rowName(prefix, slot), Qt::FindDirectChildrenOnly);
}

// Rows built for a given label mode.
class RowsInMode : public StripFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The mode has to be in the model before the rows are made, because the tests check the
        // label's anchor straight after the build with no refresh between.
        model.settings.LabelMode = GetParam();
        build();
    }
};

// Rows on a shown window, for clicks.
class RowsShown : public StripFixture {
protected:
    // Log of handler calls in the order they came, each as the handler's tag and the sender's
    // object name, so a test can check both who was called and for which row.
    QStringList calls;
    void SetUp() override {
        build();
        // The handlers are filled in after the build, so the tests pass only if the row controls
        // look them up when an event comes and do not copy them while being made.
        RowHandlers &h = strip->handlers();
        h.Image1Click = [this](QWidget *s) { calls << "Image1Click " + s->objectName(); };
        h.Im_1DblClick = [this](QWidget *s) { calls << "Im_1DblClick " + s->objectName(); };
        h.ImCD_1DblClick = [this](QWidget *s) { calls << "ImCD_1DblClick " + s->objectName(); };
        h.Image1MouseDown = [this](QWidget *s, Qt::MouseButton, QPoint) {
            calls << "down " + s->objectName();
        };
        h.Image1MouseUp = [this](QWidget *s, Qt::MouseButton, QPoint) {
            calls << "up " + s->objectName();
        };
        // The character is logged as its number, so that keys without a printable character, such
        // as Return, can be compared as text too.
        h.LabelEditChange = [this](QLineEdit *e, QChar k) {
            calls << QStringLiteral("key %1 %2").arg(e->objectName()).arg(k.unicode());
        };
        form.show();
        // A fatal failure here keeps the test body from running, so no click is sent to a window
        // that did not come up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // A menu left open would take the mouse events of whatever runs next, so it is hidden first.
    // The short wait then turns the event loop, which delivers what is still queued while the form
    // exists.
    void TearDown() override {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
        QTest::qWait(1);
    }
};

} // namespace

TEST_F(Rows, EveryRowHasItsNamedControlsAtTheirPlaces) {
    const int zero = advance("0", true);
    for (int n = 1; n <= 24; ++n) {
        // Rows are 14 pixels apart. Row 1 has t = 14, so its bar covers y 7 to 19 and the bar of
        // row 2 starts at 21, which leaves one free pixel between them. The type icon is 15 high
        // and starts at t - 8, so the icons of rows 1 and 2 share the pixel line y = 20.
        const int t = 14 * n;
        EXPECT_EQ(image(row::Im, n)->geometry(), QRect(246, t - 7, 150, 13));
        ASSERT_NE(editor(n), nullptr);
        EXPECT_EQ(editor(n)->geometry(), QRect(40, t - 7, 200, 13));
        // isHidden reads the control's own state. isVisible would be false for every control here,
        // because it also needs the window to be shown.
        EXPECT_TRUE(editor(n)->isHidden());
        EXPECT_EQ(image(row::ImCD, n)->geometry(), QRect(410, t - 6, 12, 12));
        EXPECT_EQ(image(row::ImType, n)->geometry(), QRect(248, t - 8, 15, 15));

        FrameworkLabel *letter = label(row::NameDisk, n);
        EXPECT_EQ(letter->text(), QString(QChar(DriveLetters[n - 1])) + ":");
        EXPECT_EQ(letter->geometry(), QRect(398, t - 7, advance(letter->text(), true), 13));
        EXPECT_EQ(letter->fontColor(), QColor(0, 255, 0));

        // The size text grows leftwards from 375 + the width of a bold "0".
        FrameworkLabel *size = label(row::LSize, n);
        EXPECT_EQ(size->text(), "0");
        EXPECT_EQ(size->geometry(), QRect(375, t - 7, zero, 13));
        EXPECT_EQ(size->alignment(), Qt::AlignRight);
        EXPECT_TRUE(size->font().bold());
        EXPECT_EQ(size->fontColor(), QColor(255, 255, 0));
        FrameworkLabel *shadow = label(row::LSizeShad, n);
        EXPECT_EQ(shadow->geometry(), size->geometry().translated(1, 1));
        EXPECT_EQ(shadow->fontColor(), QColor(0, 0, 0));

        FrameworkLabel *unit = label(row::LSizeByte, n);
        EXPECT_EQ(unit->text(), "b");
        EXPECT_EQ(unit->geometry(), QRect(385, t - 7, advance("b", false), 13));
        EXPECT_FALSE(unit->font().bold());
        EXPECT_EQ(unit->fontColor(), QColor(255, 0, 0));

        auto *menu = rowControl<QMenu>(&form, row::Menu, n);
        ASSERT_NE(menu, nullptr);
        // The type icon has the menu of its own row, the bar shares the strip's main menu, and the
        // unit letter has none. The right-click tests further down rely on this split.
        EXPECT_EQ(image(row::ImType, n)->popupMenu(), menu);
        EXPECT_EQ(image(row::Im, n)->popupMenu(), PopupMenu1);
        EXPECT_EQ(unit->popupMenu(), nullptr);
    }
    // A row number past the last one must give null, not a control of another row.
    EXPECT_EQ(rowControl<QWidget>(&form, row::Im, 25), nullptr);
}

TEST_F(Rows, CreationOrderIsPaintOrderAndEditorsLieOnTop) {
    // Qt paints sibling widgets in the order of the children list, later ones on top, so a
    // position in this list stands for the stacking.
    const QObjectList &children = form.children();
    auto index = [&](const char *prefix, int n) {
        return children.indexOf(rowControl<QWidget>(&form, prefix, n));
    };
    for (int n = 1; n <= 24; ++n) {
        EXPECT_LT(index(row::Im, n), index(row::LLabel, n));
        EXPECT_LT(index(row::LSizeShad, n), index(row::LSize, n)) << "shadow beneath the size";
        EXPECT_LT(index(row::Im, 24), index(row::ImType, n)) << "icons over every bar";
        EXPECT_GT(index(row::Label_Edit, n), index(row::ImType, 24)) << "editors above all";
    }
    // The point is (250, 39). In row 3 the bar covers x 246 to 395 and y 35 to 47, the icon x 248
    // to 262 and y 34 to 48. Both contain the point, and the icon must win.
    EXPECT_EQ(form.childAt(250, 14 * 3 - 3)->objectName(), "ImType_3");
}

TEST_P(RowsInMode, LabelStartsAtTheModesAnchor) {
    const int blank = advance(" ", false);
    for (int n = 1; n <= 24; ++n) {
        // The text is empty, yet in modes 1 and 2 the label must still be as wide as one blank.
        // Mode 1 is right-aligned at x 240, left of the bar; mode 2 is left-aligned at 265, just
        // past the type icon, which ends at 262.
        FrameworkLabel *l = label(row::LLabel, n);
        EXPECT_EQ(l->text(), QString());
        EXPECT_EQ(l->fontColor(), QColor(192, 192, 192));
        EXPECT_EQ(l->y(), 14 * n - 7);
        switch (GetParam()) {
        case 1:
            EXPECT_EQ(l->geometry(), QRect(240, 14 * n - 7, blank, 13));
            EXPECT_EQ(l->alignment(), Qt::AlignRight);
            break;
        case 2:
            EXPECT_EQ(l->geometry(), QRect(265, 14 * n - 7, blank, 13));
            EXPECT_EQ(l->alignment(), Qt::AlignLeft);
            break;
        // This is reached with mode 3 only, where the label is not shown and just its x is
        // checked.
        default:
            EXPECT_EQ(l->x(), 0);
            EXPECT_TRUE(l->isHidden());
        }
        EXPECT_EQ(l->isHidden(), GetParam() == 3);
    }
}
INSTANTIATE_TEST_SUITE_P(LabelModes, RowsInMode, ::testing::Values(1, 2, 3));

TEST_F(Rows, PicturesAndFlagsOfTheImages) {
    EXPECT_EQ(image(row::ImCD, 5)->picture(), pictures::Im_CD_C());
    EXPECT_FALSE(image(row::ImCD, 5)->transparent());
    EXPECT_TRUE(image(row::ImType, 5)->stretch());
    EXPECT_TRUE(image(row::ImType, 5)->transparent());
    EXPECT_TRUE(image(row::ImType, 5)->picture().isNull());
    EXPECT_TRUE(image(row::Im, 5)->picture().isNull()) << "empty until painted";
    // With this attribute Qt shows tool tips even while the window is not the active one.
    EXPECT_TRUE(form.testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST_F(Rows, DriveMenusComeFromTheCallersFactory) {
    QWidget other;
    AppModel otherModel;
    FakeVolumes otherVolumes;
    // Declared after the window, model and volumes it is given, so it is destroyed before them.
    DriveStrip otherStrip(&other, otherModel, otherVolumes);
    QList<int> asked;
    otherStrip.gen(nullptr, [&](int slot, QWidget *owner) {
        asked << slot;
        // The menu gets no name here, yet the lookup of row 7 below must find it, so gen has to
        // name what the factory returns.
        auto *m = new QMenu(owner);
        m->addAction(QStringLiteral("/home/%1").arg(slot));
        return m;
    });
    // One call for each row and no more: a second call would make a second menu for the same row.
    ASSERT_EQ(asked.size(), 24);
    EXPECT_EQ(asked.front(), 1);
    auto *menu = rowControl<QMenu>(&other, row::Menu, 7);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().at(0)->text(), "/home/7");
}

TEST_F(RowsShown, FirstBarStartsTheTipOthersRefreshTheirRow) {
    volumes.drives['C'] = {};
    volumes.drives['D'] = {};
    // The bar starts at x 246, so x 20 inside it is 266 in the form. That is clear of the type
    // icon, which ends at 262 and would otherwise take the click.
    QTest::mouseClick(image(row::Im, 1), Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_TRUE(calls.contains("Image1Click Im_1"));
    EXPECT_EQ(volumes.volumeQueries['C'], 0) << "Im_1's click must not rescan C";
    EXPECT_EQ(label(row::LSize, 1)->text(), "0");

    QTest::mouseClick(image(row::Im, 2), Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(volumes.volumeQueries['D'], 1);
    // Only D is scanned, so a click refreshes its own row and not the whole strip.
    EXPECT_EQ(volumes.scans, std::vector<char>{'D'});
    EXPECT_EQ(label(row::LSize, 2)->text(), "1,000");
    EXPECT_FALSE(calls.contains("Image1Click Im_2"));
}

TEST_F(RowsShown, DoubleClicksReachTheirHandlersWithTheSender) {
    // Clicks land on whatever lies on top there: the bar's left end is under the type icon.
    const struct {
        const char *prefix;
        QPoint at;
        const char *expected;
    } cases[] = {
        {row::Im, {100, 5}, "Im_1DblClick Im_4"},
        {row::Im, {4, 5}, "Im_1DblClick ImType_4"},
        {row::LSize, {2, 2}, "Im_1DblClick LSize_4"},
        {row::NameDisk, {2, 2}, "Im_1DblClick NameDisk_4"},
        {row::ImType, {2, 2}, "Im_1DblClick ImType_4"},
        {row::ImCD, {2, 2}, "ImCD_1DblClick ImCD_4"},
    };
    for (const auto &c : cases) {
        calls.clear();
        QTest::mouseDClick(rowControl<QWidget>(&form, c.prefix, 4), Qt::LeftButton, {}, c.at);
        // The log may also hold the press and release entries of the same double click, so the
        // expected entry is counted instead of comparing the whole list.
        EXPECT_EQ(calls.count(c.expected), 1)
            << c.prefix << ": " << calls.join(" | ").toStdString();
    }
    calls.clear();
    // The unit letter starts at x 385 and lies over the bar, which reaches to 395. An empty log
    // therefore also shows that the double click does not fall through to the bar.
    QTest::mouseDClick(label(row::LSizeByte, 4), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(calls.isEmpty()) << "the unit letter takes no events";
}

TEST_F(RowsShown, DragTrioOnRowControlsButNotOnIconOrUnitLetter) {
    QTest::mouseClick(label(row::NameDisk, 2), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(calls, QStringList({"down NameDisk_2", "up NameDisk_2"}));
    calls.clear();
    // The icon lies over the bar of its row, so an empty log means that the bar beneath does not
    // get the press either.
    QTest::mouseClick(image(row::ImType, 2), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(label(row::LSizeByte, 2), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RowsShown, RightClickOnUnitLetterOpensNoMenu) {
    QTest::mouseClick(label(row::LSizeByte, 3), Qt::RightButton, {}, QPoint(2, 2));
    // Gives a menu opened by a queued event time to appear, since the checks below look for its
    // absence.
    QTest::qWait(10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(PopupMenu1->isVisible());
}

TEST_F(RowsShown, RightClickOnLetterOpensTheMainPopupMenu) {
    PopupMenu1->addAction(QStringLiteral("Exit"));
    QTest::mouseClick(label(row::NameDisk, 3), Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_TRUE(PopupMenu1->isVisible());
}

TEST_F(RowsShown, TypeIconGrowsWhilePressedAndItsMenuOpensAfterRelease) {
    CanvasImage *icon = image(row::ImType, 6);
    auto *menu = rowControl<QMenu>(&form, row::Menu, 6);
    menu->addAction(QStringLiteral("Change Label"));
    QTest::mousePress(icon, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(icon->size(), QSize(35, 35));
    // The top left corner stays where it was, so the icon grows to the right and downwards. For
    // row 6 it goes from y 76 to 110 while pressed, over the bars of rows 7 and 8.
    EXPECT_EQ(icon->pos(), QPoint(248, 14 * 6 - 8));
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseRelease(icon, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(icon->size(), QSize(15, 15));
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(RowsShown, TypedCharactersReachLabelEditChange) {
    QLineEdit *edit = editor(9);
    // The editors are hidden after the build, and a hidden one cannot take the keyboard focus that
    // the keys below need.
    edit->show();
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Return);
    // 97 and 98 are the codes of a and b. 13 is the carriage return of the Return key, which is
    // reported like the others but adds nothing to the text.
    EXPECT_EQ(calls,
              QStringList({"key Label_Edit_9 97", "key Label_Edit_9 98", "key Label_Edit_9 13"}));
    EXPECT_EQ(edit->text(), "ab") << "characters still reach the editor";
}

namespace {
// gen on a window that is already on the screen.
class RowsBuiltOnAShownWindow : public StripFixture {
protected:
    void SetUp() override {
        // The order matters: Qt shows the children together with their window, but a child added
        // to a window that is already visible stays hidden until it is shown itself. Here gen must
        // do that, and must leave the editors out.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        build();
    }
};
} // namespace

TEST_F(RowsBuiltOnAShownWindow, RowControlsAreShownAndEditorsHidden) {
    const char *shown[] = {row::Im,        row::LLabel, row::ImCD,      row::NameDisk,
                           row::LSizeShad, row::LSize,  row::LSizeByte, row::ImType};
    for (int n = 1; n <= 24; ++n) {
        for (const char *prefix : shown)
            EXPECT_TRUE(rowControl<QWidget>(&form, prefix, n)->isVisible()) << prefix << n;
        EXPECT_FALSE(editor(n)->isVisible()) << n;
    }
}

TEST_F(Rows, EachControlHasItsHintFlagTransparencyAndAlignment) {
    // What is expected of one kind of control. The alignment is compared for labels only, the
    // transparency for images only.
    struct Flags {
        const char *prefix;
        bool showHint;
        bool transparentPicture;
        Qt::Alignment alignment;
    };
    const Flags labels[] = {
        {row::LLabel, true, false, Qt::AlignRight}, // LabelMode 1 by default
        {row::NameDisk, false, false, Qt::AlignLeft},
        {row::LSizeShad, false, false, Qt::AlignRight},
        {row::LSize, true, false, Qt::AlignRight},
        {row::LSizeByte, false, false, Qt::AlignLeft},
    };
    const Flags images[] = {
        {row::Im, true, false, {}}, {row::ImCD, true, false, {}}, {row::ImType, true, true, {}}};
    // The table expects right-aligned labels, which holds for mode 1 but not for mode 2, so
    // another default has to stop the test here.
    ASSERT_EQ(model.settings.LabelMode, 1);
    for (int n = 1; n <= 24; ++n) {
        for (const Flags &f : labels) {
            FrameworkLabel *l = label(f.prefix, n);
            EXPECT_EQ(l->showHint(), f.showHint) << f.prefix << n;
            EXPECT_EQ(l->alignment(), f.alignment) << f.prefix << n;
            EXPECT_TRUE(l->autoSize()) << f.prefix << n;
        }
        for (const Flags &f : images) {
            CanvasImage *i = image(f.prefix, n);
            EXPECT_EQ(i->showHint(), f.showHint) << f.prefix << n;
            EXPECT_EQ(i->transparent(), f.transparentPicture) << f.prefix << n;
            // This compares addresses, not text. It works because the table took its prefixes from
            // the same constants.
            EXPECT_EQ(i->stretch(), f.prefix == row::ImType) << f.prefix << n;
        }
    }
}

TEST(RowsEditor, KeepsTheColoursOfStartUp) {
    QWidget form;
    form.resize(422, 354);
    form.setFont(windowFont());
    AppModel model;
    // Both colours must be set before gen, as those are the ones the editor is expected to keep.
    model.settings.FreeColor = rgbColor(10, 200, 30);
    model.settings.LabelColor = rgbColor(250, 240, 0);
    FakeVolumes volumes;
    DriveStrip strip(&form, model, volumes);
    strip.gen(nullptr);
    model.settings.FreeColor = rgbColor(0, 0, 255); // changed later in the Setup panel
    model.settings.LabelColor = rgbColor(255, 0, 255);
    // The refresh gives the strip its chance to take over the new colours; without it the test
    // would only show that nothing had been redrawn.
    strip.refresh();

    QLineEdit *edit = rowControl<QLineEdit>(&form, row::Label_Edit, 3);
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("WWWW"));
    form.show(); // an editor shows only in a window that does
    edit->show();
    // In this format a pixel reads back with full alpha, just as qRgb makes it, so the two can be
    // compared directly.
    const QImage shown = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(200, 13));
    // x 150 is well to the right of the four letters, so this pixel shows plain background.
    EXPECT_EQ(shown.pixel(150, 6), qRgb(10, 200, 30))
        << "background in the free colour of start-up";
    EXPECT_EQ(shown.pixel(0, 6), qRgb(0, 0, 0)) << "a flat single border";
    // Smoothing mixes colours at the edges of the letters, so one pixel in the pure label colour
    // is enough. The search runs over y 1 to 11 of 13 lines and starts at x 1, which keeps it off
    // the border.
    bool labelColour = false;
    for (int y = 1; y < 12; ++y)
        for (int x = 1; x < 60; ++x)
            labelColour = labelColour || shown.pixel(x, y) == qRgb(250, 240, 0);
    EXPECT_TRUE(labelColour) << "text in the label colour of start-up";
}

// The index gen makes answers exactly as a search of the children by name would, also after
// controls are renamed, deleted, taken away or replaced by another of the same name.
TEST_F(Rows, TheIndexAnswersAsASearchByName) {
    // Asks for any QObject, so the type plays no part: the first child of that name is the answer.
    auto byName = [&](const char *prefix, int n) {
        return form.findChild<QObject *>(rowName(prefix, n), Qt::FindDirectChildrenOnly);
    };
    auto expectSameAnswers = [&](const char *when) {
        const auto rows = findRows(&form);
        for (int n = 1; n <= DriveSlotCount; ++n) {
            const RowControls &r = rows[std::size_t(n - 1)];
            const RowControls one = findRow(&form, n);
            // Each entry holds the same control read in two ways, from the table of all rows and
            // from the single row. A missing control must be null in both, as it is in the search.
            const std::pair<const char *, std::array<QObject *, 2>> fields[] = {
                {row::Im, {r.Im, one.Im}},
                {row::Label_Edit, {r.Label_Edit, one.Label_Edit}},
                {row::LLabel, {r.LLabel, one.LLabel}},
                {row::ImCD, {r.ImCD, one.ImCD}},
                {row::NameDisk, {r.NameDisk, one.NameDisk}},
                {row::LSizeShad, {r.LSizeShad, one.LSizeShad}},
                {row::LSize, {r.LSize, one.LSize}},
                {row::LSizeByte, {r.LSizeByte, one.LSizeByte}},
                {row::ImType, {r.ImType, one.ImType}},
                {row::Menu, {r.Menu, one.Menu}}};
            for (const auto &[prefix, found] : fields) {
                EXPECT_EQ(found[0], byName(prefix, n)) << when << ": all rows, " << prefix << n;
                EXPECT_EQ(found[1], byName(prefix, n)) << when << ": one row, " << prefix << n;
                EXPECT_EQ(rowControl<QObject>(&form, prefix, n), byName(prefix, n))
                    << when << ": " << prefix << n;
            }
        }
    };
    expectSameAnswers("as made");

    // The object lives on under another name, so a lookup by the old name must give null and not
    // the pointer noted when the rows were made.
    label(row::LSize, 3)->setObjectName(QStringLiteral("renamed"));
    EXPECT_EQ(rowControl<FrameworkLabel>(&form, row::LSize, 3), nullptr);
    expectSameAnswers("renamed");

    auto *stand = new FrameworkLabel(&form);
    stand->setObjectName(rowName(row::LSize, 3));
    EXPECT_EQ(rowControl<FrameworkLabel>(&form, row::LSize, 3), stand);
    expectSameAnswers("another of that name");

    // The control leaves the form's children as it is destroyed. An index that still held it would
    // hand out a dangling pointer.
    delete image(row::Im, 4);
    expectSameAnswers("deleted");

    QWidget elsewhere;
    // The label now belongs to the other window and dies with it at the end of the test. It still
    // exists with its old name, but it is no longer an answer for this form.
    label(row::NameDisk, 5)->setParent(&elsewhere);
    expectSameAnswers("taken away");
    EXPECT_EQ(rowControl<QWidget>(&form, row::Im, 25), nullptr);
    EXPECT_EQ(rowControl<QWidget>(&form, "NoSuch_", 1), nullptr);
}

namespace {
// Every way of reading a row control answers as the search of form's children by name.
void expectAnswersAsSearch(const QWidget &form, const std::string &when) {
    const auto rows = findRows(&form);
    for (int n = 1; n <= DriveSlotCount; ++n) {
        const RowControls &r = rows[std::size_t(n - 1)];
        const RowControls one = findRow(&form, n);
        // Unlike the check in the test above, each field is compared with a search for its own
        // type. The two can differ when an object of another type bears the name and comes first
        // among the children.
        const std::pair<const char *, std::array<QObject *, 3>> fields[] = {
            {row::Im, {r.Im, one.Im, searchByName<CanvasImage>(form, row::Im, n)}},
            {row::Label_Edit,
             {r.Label_Edit, one.Label_Edit, searchByName<QLineEdit>(form, row::Label_Edit, n)}},
            {row::LLabel,
             {r.LLabel, one.LLabel, searchByName<FrameworkLabel>(form, row::LLabel, n)}},
            {row::ImCD, {r.ImCD, one.ImCD, searchByName<CanvasImage>(form, row::ImCD, n)}},
            {row::NameDisk,
             {r.NameDisk, one.NameDisk, searchByName<FrameworkLabel>(form, row::NameDisk, n)}},
            {row::LSizeShad,
             {r.LSizeShad, one.LSizeShad, searchByName<FrameworkLabel>(form, row::LSizeShad, n)}},
            {row::LSize, {r.LSize, one.LSize, searchByName<FrameworkLabel>(form, row::LSize, n)}},
            {row::LSizeByte,
             {r.LSizeByte, one.LSizeByte, searchByName<FrameworkLabel>(form, row::LSizeByte, n)}},
            {row::ImType, {r.ImType, one.ImType, searchByName<CanvasImage>(form, row::ImType, n)}},
            {row::Menu, {r.Menu, one.Menu, searchByName<QMenu>(form, row::Menu, n)}}};
        for (const auto &[prefix, found] : fields) {
            EXPECT_EQ(found[0], found[2]) << when << ": all rows, " << prefix << n;
            EXPECT_EQ(found[1], found[2]) << when << ": one row, " << prefix << n;
            // Asked for any type, the lookup must give the first child of that name, even where
            // the typed fields above hold a later one.
            EXPECT_EQ(rowControl<QObject>(&form, prefix, n), searchByName<QObject>(form, prefix, n))
                << when << ": any type, " << prefix << n;
        }
    }
}

// One change to the made rows, given the form and another window to move controls to.
struct IndexChange {
    // Used twice: in the failure messages and, with other characters replaced, as part of the
    // test's name, so it must be unique in the list.
    const char *name;
    std::function<void(QWidget &form, QWidget &elsewhere)> apply;
};

class RowsChanged : public StripFixture, public ::testing::WithParamInterface<IndexChange> {};

// Returns the plain base type, so one helper serves bars, labels, editors and menus. The static
// casts below hold because the rows are freshly made and the prefixes given there name widgets.
QObject *child(QWidget &form, const char *prefix, int slot) {
    return form.findChild<QObject *>(rowName(prefix, slot), Qt::FindDirectChildrenOnly);
}

const IndexChange indexChanges[] = {
    {"taken away and put back",
     [](QWidget &form, QWidget &elsewhere) {
         auto *bar = static_cast<QWidget *>(child(form, row::Im, 2));
         bar->setParent(&elsewhere);
         // Setting the parent back appends the bar at the end of the children, so its position
         // changes although its name and parent are the same as before.
         bar->setParent(&form);
     }},
    {"renamed and named back",
     [](QWidget &form, QWidget &) {
         QObject *size = child(form, row::LSize, 3);
         // Keeps the prefix but has no row number after it, so for a moment the name fits no row.
         size->setObjectName(QStringLiteral("LSize_x"));
         size->setObjectName(rowName(row::LSize, 3));
     }},
    {"deleted later",
     [](QWidget &form, QWidget &) {
         child(form, row::ImCD, 9)->deleteLater();
         // deleteLater only posts an event, and no event loop runs here. Sending the posted
         // deletions now makes sure that the control is gone before the comparison.
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
     }},
    {"menu deleted", [](QWidget &form, QWidget &) { delete child(form, row::Menu, 7); }},
    {"editor moved into another control",
     [](QWidget &form, QWidget &) {
         auto *editor = static_cast<QWidget *>(child(form, row::Label_Edit, 24));
         // The editor stays inside the same window but is now a grandchild of the form, so a
         // search of direct children no longer finds it.
         editor->setParent(static_cast<QWidget *>(child(form, row::Im, 24)));
     }},
    {"unrelated child added and removed",
     [](QWidget &form, QWidget &) {
         // While it exists, the form has two children named for the size of row 4 and the first
         // one still counts. Deleting the second must not remove the first from the index.
         auto *other = new QWidget(&form);
         other->setObjectName(rowName(row::LSize, 4)); // behind the indexed one of that name
         delete other;
     }},
};

} // namespace

TEST_P(RowsChanged, TheIndexFollowsEachChangeOfTheControls) {
    // Must outlive both comparisons, since a control moved here is destroyed along with it.
    QWidget elsewhere;
    GetParam().apply(form, elsewhere);
    expectAnswersAsSearch(form, GetParam().name);
    // A second change after the first still reads right.
    delete child(form, row::LSizeByte, 1);
    // Shows that the first change did not leave the index fixed in a state that misses later ones.
    expectAnswersAsSearch(form, std::string(GetParam().name) + ", then a unit letter deleted");
}

INSTANTIATE_TEST_SUITE_P(Changes, RowsChanged, ::testing::ValuesIn(indexChanges),
                         [](const auto &tested) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "menu deleted" becomes "menu_deleted". The cast is needed
                             // because isalnum is undefined for negative char values.
                             std::string name;
                             for (const char *c = tested.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

namespace {
// A foreign object already bears a row control's name when the rows are made.
class RowsBehindAStandIn : public StripFixture {
protected:
    QObject *stand = nullptr;
    void SetUp() override {
        stand = new QObject(&form);
        stand->setObjectName(rowName(row::LSize, 3));
        build();
    }
};
} // namespace

TEST_F(RowsBehindAStandIn, EachTypeFindsWhatASearchFinds) {
    expectAnswersAsSearch(form, "stand-in first");
    EXPECT_EQ(rowControl<QObject>(&form, row::LSize, 3), stand);
    FrameworkLabel *size = rowControl<FrameworkLabel>(&form, row::LSize, 3);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(findRows(&form)[2].LSize, size);
    delete stand;
    EXPECT_EQ(rowControl<QObject>(&form, row::LSize, 3), size);
    expectAnswersAsSearch(form, "stand-in gone");
}
