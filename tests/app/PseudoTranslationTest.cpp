// Every text the user reads goes through the translator. With a pseudo-translation that wraps
// each text of the template in "[!" and "!]", nothing on the window, its menus, panels, hints,
// tips, boxes, the low-space alerts' dialog and notifications may keep an English word outside
// the marks. Data is not translated: sizes,
// drive letters, user labels, paths, volume and file system names, the program's name.
#include "alerts/AlertsDialog.h"
#include "alerts/DesktopNotifications.h"
#include "alerts/Forecast.h"
#include "alerts/FreeSpaceHistory.h"
#include "app/Unit1.h"
#include "links/DriveMenu.h"
#include "links/FavoriteLinks.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PanelControls.h"
#include "settings/SetupActions.h"
#include "tests/support/FakeVolumes.h"
#include "tests/support/RecordingDialogs.h"
#include "window/MainMenu.h"
#include "window/TrayIcon.h"
#include "window/panels/SlidePanels.h"
#include "window/panels/TipLine.h"
#include "window/panels/Tips.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace dravik {
namespace {

// What the fixture's drives and store hold, and the program's own name: shown as they are.
const QStringList Data = {QStringLiteral("DATA"),       QStringLiteral("ext4"),
                          QStringLiteral("nfs4"),       QStringLiteral("nas:/export"),
                          QStringLiteral("/srv/films"), QStringLiteral("dravik@example.org"),
                          QStringLiteral("Dravik")};

// The clock's date and time, as the user's locale writes them.
const QStringList ClockValues = {QStringLiteral("Label123"), QStringLiteral("Label124"),
                                 QStringLiteral("Label127"), QStringLiteral("Label128")};

// The English left in text once the translated parts and the data are taken out.
QString untranslated(const QString &text) {
    // Innermost first: a translated text may hold another one ("%1 free of %2 %3").
    static const QRegularExpression marked(QStringLiteral("\\[!((?!\\[!).)*?!\\]"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QString rest = text;
    for (qsizetype before = -1; before != rest.size();) {
        before = rest.size();
        rest.remove(marked);
    }
    for (const QString &data : Data)
        rest.remove(data);
    static const QRegularExpression colourCode(QStringLiteral("#[0-9A-F]{6}"));
    rest.remove(colourCode);
    return word.match(rest).hasMatch() ? rest : QString();
}

// Keeps the notices instead of showing them.
class RecordedNotices : public alerts::NoticeOutlet {
public:
    void show(const alerts::NoticeMessage &m) override { shown.push_back(m); }
    std::vector<alerts::NoticeMessage> shown;
};

constexpr std::int64_t Now = 1'800'000'000;
constexpr std::uint64_t GiB = alerts::kGiB;

class PseudoTranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // D: has filled by a GiB an hour for a day, and is critically low now: its hint gets
        // the forecast and the day's growth, and it is told in notices.
        const std::string history = dir.filePath("history").toStdString();
        {
            alerts::FreeSpaceHistory seeded(history);
            for (std::int64_t t = Now - alerts::kDay; t < Now; t += 600)
                ASSERT_TRUE(seeded.append(
                    "letter:D",
                    {t, 2 * GiB + GiB * std::uint64_t(Now - t) / alerts::kHour, 100 * GiB}));
        }
        auto outlet = std::make_unique<RecordedNotices>();
        notices = outlet.get();
        qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
        ASSERT_TRUE(pseudo.load(QStringLiteral(DRAVIK_PSEUDO_QM))) << DRAVIK_PSEUDO_QM;
        ASSERT_TRUE(QCoreApplication::installTranslator(&pseudo));

        auto volumes = std::make_unique<testing::FakeVolumes>();
        volumes->drives['C'] = testing::FakeDrive{};
        volumes->drives['E'].type = volumes::DRIVE_REMOVABLE;
        volumes->drives['F'] = {volumes::DRIVE_REMOTE, volumes::VolumeInformation{"DATA", "nfs4"},
                                volumes::FreeSpace{10, 20}, std::string("nas:/export")};
        volumes->drives['G'].type = volumes::DRIVE_CDROM;
        volumes->drives['H'].type = volumes::DRIVE_RAMDISK;
        volumes->drives['I'].type = volumes::DRIVE_UNKNOWN;
        volumes->drives['D'] = {volumes::DRIVE_FIXED, volumes::VolumeInformation{"DATA", "ext4"},
                                volumes::FreeSpace{2 * GiB, 100 * GiB}, std::nullopt};
        auto dialogs = std::make_unique<test::RecordingDialogs>();
        recorded = dialogs.get();
        alerts::LowSpaceAlertsOptions alerts;
        alerts.historyFolder = history;
        alerts.outlet = std::move(outlet);
        alerts.now = [] { return Now; };
        form = std::make_unique<TForm1>(TForm1Services{
            std::move(volumes), std::move(dialogs), nullptr, nullptr, nullptr, std::move(alerts)});
        form->show();
    }
    void TearDown() override {
        form.reset();
        QCoreApplication::removeTranslator(&pseudo);
    }

    void check(const QString &where, const QString &text) {
        if (const QString rest = untranslated(text); !rest.isEmpty())
            left << where + QStringLiteral(": \"") + text + QStringLiteral("\"");
    }

    void checkWidgets() {
        QList<QWidget *> widgets = form->findChildren<QWidget *>();
        widgets.prepend(form.get());
        for (QWidget *w : widgets) {
            const QString name = w->objectName();
            if (ClockValues.contains(name))
                continue;
            check(name + QStringLiteral(" accessible name"), w->accessibleName());
            check(name + QStringLiteral(" accessible description"), w->accessibleDescription());
            check(name + QStringLiteral(" tool tip"), w->toolTip());
            if (auto *c = qobject_cast<FrameworkControl *>(w))
                check(name + QStringLiteral(" hint"), c->hint());
            if (auto *l = qobject_cast<FrameworkLabel *>(w))
                check(name, l->text());
            if (auto *p = qobject_cast<Panel *>(w))
                check(name, p->caption());
            if (auto *b = qobject_cast<FlatButton *>(w))
                check(name, b->text());
            if (auto *list = qobject_cast<QListWidget *>(w))
                for (int i = 0; i < list->count(); ++i) {
                    check(name + QStringLiteral(" line"), list->item(i)->text());
                    check(name + QStringLiteral(" line's tool tip"), list->item(i)->toolTip());
                }
        }
        for (QMenu *menu : form->findChildren<QMenu *>()) {
            check(menu->objectName() + QStringLiteral(" title"), menu->title());
            for (QAction *a : menu->actions()) {
                check(menu->objectName() + QStringLiteral(" item"), a->text());
                check(menu->objectName() + QStringLiteral(" item's tool tip"), a->toolTip());
            }
        }
        for (QSystemTrayIcon *icon : form->findChildren<QSystemTrayIcon *>())
            check(QStringLiteral("tray icon"), icon->toolTip());
    }

    // A window of the desktop's own style: Qt's widgets, the texts they show and say.
    void checkDialog(QWidget *dialog) {
        check(QStringLiteral("dialog title"), dialog->windowTitle());
        QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
        widgets.prepend(dialog);
        for (QWidget *w : widgets) {
            const QString name = w->metaObject()->className() + (u' ' + w->objectName());
            check(name + QStringLiteral(" accessible name"), w->accessibleName());
            check(name + QStringLiteral(" accessible description"), w->accessibleDescription());
            check(name + QStringLiteral(" tool tip"), w->toolTip());
            if (auto *l = qobject_cast<QLabel *>(w))
                check(name, l->text());
            if (auto *g = qobject_cast<QGroupBox *>(w))
                check(name, g->title());
            // OK and Cancel are Qt's own, translated by Qt's translation.
            if (auto *b = qobject_cast<QAbstractButton *>(w);
                b && !qobject_cast<QDialogButtonBox *>(b->parentWidget()))
                check(name, b->text());
            if (auto *box = qobject_cast<QDoubleSpinBox *>(w)) {
                check(name + QStringLiteral(" prefix"), box->prefix());
                check(name + QStringLiteral(" suffix"), box->suffix());
            }
            if (auto *list = qobject_cast<QListWidget *>(w))
                for (int i = 0; i < list->count(); ++i)
                    check(name + QStringLiteral(" line"), list->item(i)->text());
        }
    }

    void checkNotice(const alerts::NoticeMessage &m) {
        check(QStringLiteral("notice summary"), m.summary);
        check(QStringLiteral("notice body"), m.body);
        const QStringList actions = alerts::notifyActions(m);
        for (qsizetype i = 1; i < actions.size(); i += 2)
            check(QStringLiteral("notice action"), actions[i]);
    }

    static void runWhileActive(QTimer &timer, const std::function<void()> &tick) {
        for (int ticks = 0; timer.isActive() && ticks < 10000; ++ticks)
            tick();
    }

    QTemporaryDir dir;
    QTranslator pseudo;
    std::unique_ptr<TForm1> form;
    test::RecordingDialogs *recorded = nullptr;
    RecordedNotices *notices = nullptr;
    QStringList left;
};

TEST_F(PseudoTranslationTest, TheTemplateHoldsEveryTextTheWindowShows) {
    // A drive menu with more favourites than a page, so its paging rows show too.
    FolderLinks &links = form->model().links(1);
    for (int k = 0; k < 30; ++k)
        links.append(QByteArray("/srv/films/") + QByteArray::number(k));
    auto *driveMenu = form->findChild<QMenu *>(QStringLiteral("Menu_1"));
    ASSERT_NE(driveMenu, nullptr);
    refreshDriveMenu(driveMenu);
    driveMenu->popup(form->mapToGlobal(QPoint(300, 20)));
    driveMenu->hide();
    QMenu *main = form->mainMenu().PopupMenu1();
    main->popup(form->mapToGlobal(QPoint(300, 20)));
    main->hide();
    // No notification area: the hiding item says why it is off.
    auto *tray = form->findChild<CoolTrayIcon *>();
    ASSERT_NE(tray, nullptr);
    emit tray->trayAvailabilityChanged(false);
    checkWidgets();

    // Setup, then About, each open.
    SlidePanels &slides = form->slidePanels();
    slides.Setup1Click();
    runWhileActive(slides.timer4(), [&] { slides.Timer4Timer(); });
    ASSERT_TRUE(form->windowState().SetupOpen);
    checkWidgets();
    slides.About1Click();
    runWhileActive(slides.timer2(), [&] { slides.Timer2Timer(); });
    runWhileActive(slides.timer5(), [&] { slides.Timer5Timer(); });
    runWhileActive(slides.timer2(), [&] { slides.Timer2Timer(); });
    ASSERT_TRUE(form->windowState().AboutOpen);
    checkWidgets();

    // The link panels from a drive's menu: Add Link on a drive that cannot be listed, Remove
    // Link with the question it asks.
    auto item = [driveMenu](const QString &caption) {
        for (QAction *a : driveMenu->actions())
            if (captionOf(a) == caption)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_NE(item(drive_menu::AddLink), nullptr);
    form->findChild<FrameworkLabel *>(QStringLiteral("LSize_1"))->setText(QString());
    item(drive_menu::AddLink)->trigger();
    checkWidgets();
    item(drive_menu::RemoveLink)->trigger();
    checkWidgets();
    form->favoriteLinks().SpeedButton7Click();

    // The tips, every one of them.
    TipLine &tips = form->tipLine();
    for (int k = 0; k < int(Tips.size()); ++k) {
        tips.setRandom([k](int) { return k; });
        tips.randommessage();
        check(QStringLiteral("tip %1").arg(k),
              form->findChild<FrameworkLabel *>(QStringLiteral("Label144"))->text());
    }

    // A refused refresh period.
    form->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("-5"));
    form->setupActions().Edit1KeyPress(QChar(13));

    ASSERT_FALSE(recorded->errors.isEmpty());
    ASSERT_FALSE(recorded->questions.isEmpty());
    for (const QString &box : recorded->errors + recorded->questions)
        check(QStringLiteral("box"), box);
    EXPECT_TRUE(left.isEmpty()) << "not translated:\n" << left.join(u'\n').toStdString();
}

TEST_F(PseudoTranslationTest, TheLowSpaceAlertsTextsAreTranslated) {
    form->refresh();
    auto *bar = form->findChild<FrameworkControl *>(QStringLiteral("Im_2"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->hint().contains(QStringLiteral("Full in about ")))
        << bar->hint().toStdString();
    ASSERT_TRUE(bar->hint().contains(QStringLiteral(" used in the last 24 hours")))
        << bar->hint().toStdString();
    checkWidgets();

    // The dialog from the main menu.
    QAction *item = form->mainMenu().item("LowSpaceAlerts1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    alerts::AlertsDialog *dialog = form->lowSpaceAlerts().dialog();
    ASSERT_NE(dialog, nullptr);
    checkDialog(dialog);
    dialog->reject();

    // What the service would be given: the level and the day's forecast of D:, and a flood
    // summed up.
    form->lowSpaceAlerts().monitor().sendNotices();
    ASSERT_EQ(notices->shown.size(), 2u);
    alerts::Notice flood;
    flood.letter = 'E';
    flood.level = alerts::AlertLevel::Low;
    flood.freeBytes = GiB;
    flood.totalBytes = 100 * GiB;
    flood.mountPoint = QStringLiteral("/srv/films");
    for (const alerts::NoticeMessage &m :
         alerts::messagesFor(std::vector<alerts::Notice>(alerts::kMostMessagesAtOnce + 2, flood)))
        notices->shown.push_back(m);
    for (const alerts::NoticeMessage &m : notices->shown)
        checkNotice(m);

    // The lines in their other forms: days, a single hour, space freed.
    using alerts::FitWindow;
    for (const alerts::Forecast &f : {alerts::Forecast{12 * alerts::kDay, FitWindow::LastSevenDays},
                                      alerts::Forecast{alerts::kHour, FitWindow::LastSixHours}})
        check(QStringLiteral("forecast"), alerts::forecastLine(f));
    check(QStringLiteral("freed"), alerts::usedLine(-3 * std::int64_t(GiB)));
    check(QStringLiteral("bytes"), alerts::usedLine(500));
    EXPECT_TRUE(left.isEmpty()) << "not translated:\n" << left.join(u'\n').toStdString();
}

} // namespace
} // namespace dravik
