// The main window and the drive watch: a drive that comes or goes gets or loses its row at
// once with the period at 10 s; hidden to the tray, a change waits for the window to show,
// and showing it refreshes once, as it always does, not once more for the change.
#include "app/Unit1.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "tests/support/ChangingVolumes.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dravik {
namespace {

class MainWindowWatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
        auto v = std::make_unique<testing::ChangingVolumes>();
        v->drives['C'] = testing::FakeDrive{};
        volumes = v.get();
        form = std::make_unique<TForm1>(TForm1Services{
            std::move(v), std::make_unique<test::RecordingDialogs>(), nullptr, nullptr});
        ASSERT_EQ(form->timer1().interval(), 10000);
    }
    void TearDown() override {
        form.reset();
        qunsetenv("DRAVIK_REGISTRY");
    }

    static void runEvents(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    template <typename Done>
    static bool runUntil(Done done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    // Shows the window and lets its start-up (or coming back) refreshes settle; how many.
    int showAndSettle() {
        const int before = volumes->fullScans();
        form->show();
        runEvents(400);
        return volumes->fullScans() - before;
    }
    bool rowShown(char letter) const {
        auto *size = rowControl<FrameworkLabel>(form.get(), row::LSize, letter - 'C' + 1);
        return size && size->isVisible() && !size->text().isEmpty();
    }

    QTemporaryDir dir;
    testing::ChangingVolumes *volumes = nullptr;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowWatch, ADriveComingAndGoingGetsAndLosesItsRowAtOnce) {
    showAndSettle();
    ASSERT_FALSE(rowShown('E'));
    const int scans = volumes->fullScans();

    volumes->drives['E'] = testing::FakeDrive{};
    volumes->change();
    EXPECT_TRUE(runUntil([&] { return rowShown('E'); }, 1000)) << "the new drive got no row";
    EXPECT_EQ(volumes->fullScans(), scans + 1);

    runEvents(200); // past the quiet time
    volumes->drives.erase('E');
    volumes->change();
    EXPECT_TRUE(runUntil([&] { return !rowShown('E'); }, 1000)) << "the drive kept its row";
    EXPECT_EQ(volumes->fullScans(), scans + 2);
    EXPECT_TRUE(rowShown('C'));
}

TEST_F(MainWindowWatch, HiddenToTheTrayAChangeWaitsForTheWindowToShow) {
    showAndSettle();
    // Control: hiding and showing with nothing changed.
    form->hide();
    runEvents(100);
    const int showingRefreshes = showAndSettle();
    ASSERT_GE(showingRefreshes, 1);

    form->hide();
    runEvents(100);
    const int scans = volumes->fullScans();
    volumes->drives['E'] = testing::FakeDrive{};
    volumes->change();
    runEvents(400);
    EXPECT_EQ(volumes->fullScans(), scans) << "a refresh ran while hidden to the tray";
    EXPECT_GE(volumes->taken, 1) << "the change was not taken in";

    EXPECT_EQ(showAndSettle(), showingRefreshes) << "the change added a refresh of its own";
    EXPECT_TRUE(rowShown('E'));
}

} // namespace
} // namespace dravik
