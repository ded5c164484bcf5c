// Dravik: free, used and total space of every drive in a see-through strip on the desktop.
#include "app/CommandLine.h"
#include "app/Translations.h"
#include "app/Unit1.h"
#include "platform/system/DisplayCheck.h"
#include "platform/system/EndSignals.h"
#include "platform/system/FreedMemory.h"
#include "platform/system/SingleInstance.h"
#include "platform/volumes/LinuxVolumes.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {
void tell(const QString &message) {
    std::fprintf(stderr, "dravik: %s\n", message.toLocal8Bit().constData());
}

// The platform Qt is going to start: a -platform argument wins over QT_QPA_PLATFORM.
QString requestedPlatform(int argc, char **argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}
} // namespace

int main(int argc, char **argv) {
    // --help and --version answer without a display, and even while another copy runs.
    switch (const dravik::CommandLine line = dravik::readCommandLine(argc, argv); line.action) {
    case dravik::CommandLine::Action::Help:
    case dravik::CommandLine::Action::Version:
        std::fputs(line.text.c_str(), stdout);
        return 0;
    case dravik::CommandLine::Action::Refuse:
        std::fputs(line.text.c_str(), stderr);
        return 2;
    case dravik::CommandLine::Action::Run:
        break;
    }
    // From here on an ending signal goes through the program's own shutdown, so the lock and
    // the helpers go with it.
    dravik::EndSignals::catchEarly();
    dravik::returnLargeBlocksAtOnce();

    // Only one copy runs; a second one ends silently before it touches anything.
    dravik::SingleInstance guard;
    switch (guard.tryAcquire()) {
    case dravik::SingleInstance::Result::HeldByOther:
        return 0;
    case dravik::SingleInstance::Result::Unavailable:
        // Better two copies than none: the user still gets the gadget.
        tell(
            QStringLiteral("no single-instance lock: %1; running without it").arg(guard.problem()));
        break;
    case dravik::SingleInstance::Result::Acquired:
        break;
    }

    // The window places and shapes itself through X; on a Wayland session that is XWayland's
    // job. Qt would abort without a display it can open (leaving the lock behind), so say
    // plainly what is missing, whichever platform was asked for.
    const QString requested = requestedPlatform(argc, argv);
    if (const QString problem = dravik::displayProblem(requested); !problem.isEmpty()) {
        tell(problem);
        return 1;
    }
    if (requested.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dravik"));
    // Hiding to the tray hides the last window; closing a message box then must not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Before the window: its texts are translated as its controls are made.
    dravik::loadTranslations(app);

    dravik::TForm1Services services;
    services.volumes = dravik::volumes::makeLinuxVolumes();
    dravik::TForm1 Form1(std::move(services));
    // Ended from outside, as when the session closes the window: nothing is saved.
    dravik::EndSignals endSignals;
    // quit() as well: a window hidden to the tray may take no close. A signal taken while the
    // start-up refresh lets events run comes before the event loop, which quit() cannot end
    // yet: then the loop is not entered at all.
    bool ended = false;
    QObject::connect(&endSignals, &dravik::EndSignals::endRequested, &Form1, [&Form1, &ended] {
        ended = true;
        Form1.close();
        QApplication::quit();
    });
    Form1.show();
    if (ended)
        return 0;
    // Once the start-up refreshes and first paints are done.
    QTimer::singleShot(3000, [] { dravik::returnFreedMemory(); });
    return app.exec();
}
