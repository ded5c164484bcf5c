// The main window inside a running event loop: the two start-up refreshes, activation by the
// framework's rule (also after one of our own message boxes), and the two ways the program ends.
#include "app/Unit1.h"
#include "platform/widgets/QtDialogs.h"
#include "tests/support/FakeVolumes.h"
#include "tests/support/SettledSaves.h"
#include "window/MainMenu.h"
#include "window/Transparency.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace dravik {
namespace {

class MainWindowCycle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        storePath = dir.filePath("registry.reg");
        qputenv("DRAVIK_REGISTRY", storePath.toUtf8());
        QApplication::setQuitOnLastWindowClosed(false); // as the program runs
    }
    void TearDown() override { qunsetenv("DRAVIK_REGISTRY"); }

    // Real dialogs unless the test hands in none.
    std::unique_ptr<TForm1> start() {
        test::settleSaves();
        auto volumes = std::make_unique<testing::FakeVolumes>();
        volumes->drives['C'] = testing::FakeDrive{};
        fake = volumes.get();
        return std::make_unique<TForm1>(TForm1Services{std::move(volumes), nullptr, nullptr});
    }

    QByteArray storeBytes() const {
        test::settleSaves();
        QFile f(storePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }

    // Runs the application's event loop until `done` or the deadline; false on the deadline.
    template <typename Done>
    static bool processUntil(Done done, int ms = 3000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // app.exec() with a fuse: returns the exit code, or -1 if the loop did not end by itself.
    static int execWithin(int ms) {
        bool blown = false;
        QTimer fuse;
        fuse.setSingleShot(true);
        QObject::connect(&fuse, &QTimer::timeout, [&] {
            blown = true;
            QApplication::exit(-1);
        });
        fuse.start(ms);
        const int code = QApplication::exec();
        return blown ? -1 : code;
    }

    static QPoint corner() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return {area.x() + area.width() - 422, area.y()};
    }

    QTemporaryDir dir;
    QString storePath;
    testing::FakeVolumes *fake = nullptr;
};

TEST_F(MainWindowCycle, StartUpScansOnShowingAndOnTheFirstActivation) {
    auto form = start();
    EXPECT_TRUE(fake->scans.empty()) << "nothing is scanned while the window is made";
    form->show();
    EXPECT_EQ(fake->scans.size(), 1u) << "the refresh of showing";
    ASSERT_TRUE(processUntil([&] {
        return QGuiApplication::focusWindow() == form->windowHandle();
    })) << "the shown window was not activated";
    processUntil([&] { return fake->scans.size() >= 2; }, 500);
    EXPECT_EQ(fake->scans.size(), 2u) << "showing, then the first activation";
    EXPECT_EQ(form->pos(), corner());
}

// The window system reports the focus leaving for another program as no focus window at all,
// and a popup menu or tool tip as a window of its own; coming back from either is no
// activation of ours. Another window of this program is, and so is the first focus after
// the window is shown again.
TEST_F(MainWindowCycle, OnlyAFocusFromAnotherOfOurWindowsActivatesAgain) {
    auto form = start();
    form->show();
    ASSERT_TRUE(
        processUntil([&] { return QGuiApplication::focusWindow() == form->windowHandle(); }));
    processUntil([&] { return fake->scans.size() >= 2; }, 500);
    QWidget other;
    other.show();
    QMenu popup;
    popup.addAction(QStringLiteral("item"));
    popup.popup(QPoint(0, 0));
    ASSERT_TRUE(popup.windowHandle() != nullptr);
    // Showing those may have moved the real focus; start from the main window holding it.
    QApplication::processEvents();
    emit qGuiApp->focusWindowChanged(form->windowHandle());
    QApplication::processEvents();
    struct Step {
        const char *what;
        QWindow *away;
        bool activates;
    };
    const Step steps[] = {{"another program", nullptr, false},
                          {"a popup menu", popup.windowHandle(), false},
                          {"another window of ours", other.windowHandle(), true}};
    for (const Step &step : steps) {
        form->move(30, 40);
        const auto scans = fake->scans.size();
        emit qGuiApp->focusWindowChanged(step.away);
        emit qGuiApp->focusWindowChanged(form->windowHandle());
        QApplication::processEvents();
        EXPECT_EQ(fake->scans.size(), scans + (step.activates ? 1 : 0)) << step.what;
        EXPECT_EQ(form->pos(), step.activates ? corner() : QPoint(30, 40)) << step.what;
    }
    popup.close();
}

// One of our message boxes takes the focus and gives it back: the window becomes active again
// after another of its program's windows, so it goes back to its corner and rescans.
TEST_F(MainWindowCycle, AfterOurMessageBoxClosesTheWindowIsActivatedAgain) {
    auto form = start();
    form->show();
    ASSERT_TRUE(
        processUntil([&] { return QGuiApplication::focusWindow() == form->windowHandle(); }));
    processUntil([&] { return fake->scans.size() >= 2; }, 500);
    form->move(30, 40);
    const auto scans = fake->scans.size();

    QtDialogs dialogs(form.get());
    bool boxSeen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxSeen = QGuiApplication::focusWindow() == box->windowHandle();
            box->done(0);
        }
    });
    closer.start(50);
    dialogs.showError(QStringLiteral("first line\rsecond line"));
    closer.stop();
    ASSERT_TRUE(boxSeen) << "the box never had the focus";

    EXPECT_TRUE(processUntil([&] { return form->pos() == corner(); }))
        << "still at " << form->pos().x() << "," << form->pos().y();
    EXPECT_EQ(fake->scans.size(), scans + 1);
}

TEST_F(MainWindowCycle, ClosingFromOutsideEndsTheProgramAndSavesNothing) {
    auto form = start();
    form->show();
    QApplication::processEvents();
    const QByteArray before = storeBytes();
    form->model().settings.SizeUnit = 4; // a change not saved yet
    // The window manager's close button, the session ending: a close event from the system.
    QTimer::singleShot(100, form.get(), [&] { form->windowHandle()->close(); });
    EXPECT_EQ(execWithin(3000), 0) << "the event loop went on after the window was closed";
    EXPECT_EQ(storeBytes(), before);
}

TEST_F(MainWindowCycle, ExitSavesAndEndsTheEventLoop) {
    auto form = start();
    form->show();
    QApplication::processEvents();
    form->model().settings.SizeUnit = 4;
    QTimer::singleShot(100, form.get(), [&] { form->mainMenu().Exit1Click(); });
    EXPECT_EQ(execWithin(3000), 0);
    EXPECT_TRUE(storeBytes().contains("\"TypeFormat\"=\"4\"")) << storeBytes().toStdString();
}

} // namespace
} // namespace dravik
