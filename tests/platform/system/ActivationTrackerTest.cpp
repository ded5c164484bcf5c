/*
 * Feeds focus changes to an ActivationTracker and counts the activated signals that come out.
 * Program holds real widgets, the tracker and a spy on it; one test replays step strings through
 * run(), which calls focusWindowChanged itself, the other moves the platform's focus and lets the
 * application's signal reach the tracker. The native windows must exist before the steps run,
 * since windowHandle() is null until then and null stands for another program.
 */
#include "platform/system/ActivationTracker.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

using dravik::ActivationTracker;

namespace {

// Real windows of one program; the focus changes are fed as the platform reports them.
struct Program {
    // Declared first, so destroyed last: the dialog and the popup have main as parent as well as a
    // unique_ptr, and by going first they leave its child list and are not deleted twice.
    QWidget main;
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>(&main);
    std::unique_ptr<QMenu> popup = std::make_unique<QMenu>(&main);
    ActivationTracker *tracker = new ActivationTracker(&main);
    QSignalSpy spy{tracker, &ActivationTracker::activated};

    Program() {
        main.resize(422, 354);
        main.show();
        // Creates the native window without showing the dialog; with a null handle a 'D' step
        // would read as '-'.
        dialog->winId();
        popup->addAction(QStringLiteral("Exit"));
        popup->winId();
    }

    // Steps: 'M' main window focused, 'D' dialog, 'P' popup menu, '-' another program,
    // 'H' main window hidden and shown again, 'X' the dialog destroyed.
    int run(const char *steps) {
        for (const char *s = steps; *s; ++s) {
            switch (*s) {
            case 'M':
                tracker->focusWindowChanged(main.windowHandle());
                break;
            case 'D':
                tracker->focusWindowChanged(dialog->windowHandle());
                break;
            case 'P':
                tracker->focusWindowChanged(popup->windowHandle());
                break;
            case '-':
                tracker->focusWindowChanged(nullptr);
                break;
            case 'H':
                main.hide();
                main.show();
                break;
            case 'X':
                // The pointer is null from here on, so a step string must not use 'D' after 'X'.
                dialog.reset();
                break;
            }
        }
        return int(spy.count());
    }
};

TEST(ActivationTrackerRule, FiresByTheFrameworksRule) {
    struct Case {
        const char *steps;
        int activations;
        const char *why;
    };
    // In "MD-M" the first M counts one, and the last counts again because the dialog had the focus
    // since, even with another program in between: 2. "M-M" has no dialog and stays at 1.
    const Case cases[] = {
        {"M", 1, "first focus after showing"},
        {"MM", 1, "focus again without anything between"},
        {"M-M", 1, "back from another program"},
        {"M-M-M-M", 1, "to and fro between programs"},
        {"MDM", 2, "back from the program's own dialog"},
        {"MD-M", 2, "dialog, then another program, then the main window"},
        {"MPM", 1, "a popup menu is not a window of its own"},
        {"MP-M", 1, "popup, then another program"},
        {"MDXM", 2, "the dialog closed and destroyed before the main window got focus"},
        {"M-HM", 2, "shown again from the tray"},
        {"D-", 0, "the main window never focused"},
    };
    for (const Case &c : cases) {
        Program program;
        program.spy.clear(); // focus changes of the real platform while setting up
        EXPECT_EQ(program.run(c.steps), c.activations) << c.steps << ": " << c.why;
    }
}

TEST(ActivationTrackerRule, FollowsTheApplicationsFocusSignal) {
    Program program;
    QWidget &main = program.main;
    auto &dialog = program.dialog;
    QSignalSpy *spy = &program.spy;
    // The offscreen platform focuses a window that asks for it, through the same signal.
    main.activateWindow();
    QApplication::processEvents();
    if (QGuiApplication::focusWindow() != main.windowHandle())
        GTEST_SKIP() << "this platform does not move the focus";
    // The spy is not cleared in this test, so the count runs from the construction of Program.
    EXPECT_EQ(spy->count(), 1);

    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    dialog->hide();
    main.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(spy->count(), 2);
}

} // namespace
