// Dravik: free, used and total space of every drive in a see-through strip on the desktop.
#include "app/Unit1.h"
#include "platform/system/SingleInstance.h"
#include "platform/volumes/LinuxVolumes.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Only one copy runs; a second one ends silently before it touches anything.
    dravik::SingleInstance guard;
    if (guard.tryAcquire() == dravik::SingleInstance::Result::HeldByOther)
        return 0;

    // The window places itself and shapes itself through X; on a Wayland session that is
    // XWayland's job.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dravik"));
    // Hiding to the tray hides the last window; closing a message box then must not quit.
    QApplication::setQuitOnLastWindowClosed(false);

    dravik::TForm1Services services;
    services.volumes = dravik::volumes::makeLinuxVolumes();
    dravik::TForm1 Form1(std::move(services));
    Form1.show();
    return app.exec();
}
