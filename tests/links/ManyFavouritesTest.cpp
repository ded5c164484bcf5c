// A drive of thousands of favourites: its menu holds items for one page of them at a time,
// made when it opens, newest first, and pages and scrolls through all of them; the Remove Link
// list shows every one.
#include "links/DriveMenuItems.h"
#include "tests/links/LinksFixture.h"

#include <QWheelEvent>

namespace dravik::test {
namespace {

constexpr int Many = 5000;
constexpr int Page = DriveMenuItems::PageSize;
// A page of favourites, the two paging rows, the separator, the three commands and the
// menu's own action.
constexpr int MenuActions = Page + 7;

class ManyFavourites : public LinksFixture {
protected:
    void SetUp() override {
        LinksFixture::SetUp();
        QByteArray values;
        for (int k = 0; k < Many; ++k)
            values += "\"Link" + QByteArray::number(k + 1) + "\"=\"/srv/f/" +
                      QByteArray::number(k) + "\"\n";
        writeStoreBytes("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\D]\n" +
                        values);
        start();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The favourites the menu shows now, top to bottom.
    QStringList shown() const {
        QStringList out;
        for (QAction *a : menu('D')->actions())
            if (!folderOf(a).isNull())
                out << captionOf(a);
        return out;
    }
    static QStringList favourites(int newest, int count) {
        QStringList out;
        for (int k = newest; k > newest - count; --k)
            out << QStringLiteral("/srv/f/%1").arg(k);
        return out;
    }
    DriveMenuItems *items() const { return menu('D')->findChild<DriveMenuItems *>(); }
    void open() {
        QMenu *m = menu('D');
        m->popup(form->mapToGlobal(QPoint(300, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    }
    void wheel(int delta) {
        QMenu *m = menu('D');
        const QPointF at = m->actionGeometry(m->actions().at(3)).center();
        QWheelEvent e(at, m->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(m, &e);
    }
};

TEST_F(ManyFavourites, TheMenuKeepsAPageOfItemsAndOpensOnTheNewest) {
    QMenu *m = menu('D');
    EXPECT_LE(m->findChildren<QAction *>().size(), MenuActions);
    EXPECT_LE(form->findChildren<QAction *>().size(), 24 * 6 + Page + 200);
    open();
    EXPECT_EQ(shown(), favourites(Many - 1, Page));
    const QList<QAction *> actions = m->actions();
    EXPECT_EQ(actions.first(), items()->newerRow());
    EXPECT_FALSE(items()->newerRow()->isEnabled()) << "nothing newer";
    EXPECT_TRUE(items()->olderRow()->isEnabled());
    EXPECT_TRUE(items()->olderRow()->text().contains(QLocale().toString(Many - Page)));
    // The designed order below the favourites.
    EXPECT_EQ(captions('D').mid(Page + 2),
              QStringList({"-", "Add Link", "Remove Link", "Change Label"}));
    EXPECT_EQ(actions.at(Page + 1), items()->olderRow());
}

TEST_F(ManyFavourites, PagingScrollingAndKeysReachEveryFavourite) {
    open();
    QMenu *m = menu('D');
    // A click on the older row pages and leaves the menu open.
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(items()->olderRow()).center());
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(shown(), favourites(Many - 1 - Page, Page));
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(items()->newerRow()).center());
    EXPECT_EQ(shown(), favourites(Many - 1, Page));
    // The wheel: three a notch.
    wheel(-120);
    EXPECT_EQ(shown(), favourites(Many - 4, Page));
    wheel(120);
    EXPECT_EQ(shown(), favourites(Many - 1, Page));
    // End shows the oldest at the bottom, and Down past the end scrolls no further.
    QTest::keyClick(m, Qt::Key_End);
    EXPECT_EQ(shown(), favourites(Page - 1, Page));
    EXPECT_FALSE(items()->olderRow()->isEnabled());
    EXPECT_EQ(captionOf(m->activeAction()), "/srv/f/0");
    QTest::keyClick(m, Qt::Key_Up);
    QTest::keyClick(m, Qt::Key_Home);
    EXPECT_EQ(shown(), favourites(Many - 1, Page));
    // Up on the first favourite scrolls back by one once scrolled.
    QTest::keyClick(m, Qt::Key_PageDown);
    m->setActiveAction(m->actions().at(1));
    QTest::keyClick(m, Qt::Key_Up);
    EXPECT_EQ(shown(), favourites(Many - Page, Page));
    // A favourite far down opens its own folder.
    QTest::keyClick(m, Qt::Key_End);
    QTest::keyClick(m, Qt::Key_Return);
    EXPECT_EQ(launcher->folders, QStringList({"/srv/f/0"}));
    EXPECT_FALSE(m->isVisible());
    // Opened again: the newest first.
    open();
    EXPECT_EQ(shown(), favourites(Many - 1, Page));
    EXPECT_LE(m->findChildren<QAction *>().size(), MenuActions);
}

TEST_F(ManyFavourites, RemoveLinkListsEveryOneAndRemovesTheChosen) {
    choose('D', drive_menu::RemoveLink);
    ASSERT_EQ(removePanel().ListBox1->model()->rowCount(), Many);
    EXPECT_EQ(listRows().mid(0, 3), favourites(Many - 1, 3));
    EXPECT_EQ(listRows().last(), "/srv/f/0");
    dialogs->answerYes = true;
    removePanel().ListBox1->setCurrentIndex(removePanel().ListBox1->model()->index(Many - 1, 0));
    removePanel().SpeedButton7->click();
    EXPECT_EQ(dialogs->questions.last(),
              lines({"You want delete ", "/srv/f/0", "From Favorite Links?"}));
    EXPECT_EQ(removePanel().ListBox1->model()->rowCount(), Many - 1);
    const StoredValues links = storedLinks('D');
    ASSERT_EQ(links.size(), std::size_t(Many - 1));
    EXPECT_EQ(links.front(), (std::pair<std::string, std::string>{"Link1", "/srv/f/1"}));
    EXPECT_EQ(links.back().first, "Link" + std::to_string(Many - 1));
    open();
    QTest::keyClick(menu('D'), Qt::Key_End);
    EXPECT_EQ(shown().last(), "/srv/f/1");
}

} // namespace
} // namespace dravik::test
