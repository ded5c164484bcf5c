#pragma once
// SIGTERM, SIGINT and SIGHUP (a session ending, kill, Ctrl+C in a terminal) turned into a Qt
// signal on the window thread, so the program ends through its own shutdown: helpers stopped,
// the single-instance lock released, exit code 0.
#include <QObject>

class QSocketNotifier;

namespace dravik {

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Catches the signals from now on, before any Qt object exists; one that comes before an
    // EndSignals object is made is told by that object once the event loop runs.
    static void catchEarly();

    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

signals:
    void endRequested(int signalNumber);

private:
    void takeSignal();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace dravik
