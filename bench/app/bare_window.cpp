// The yardstick for the gadget's memory and for the floor of its tick: a bare Qt window with
// as many child widgets as the gadget has (24 rows of 9 controls), doing nothing, or waking
// every `seconds` and doing nothing then either.
// Usage: bench_bare_window [widgets=216] [seconds=0]
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(422, 354);
    const int widgets = argc > 1 ? std::atoi(argv[1]) : 216;
    for (int i = 0; i < widgets; ++i) {
        auto *label = new QLabel(QString::number(i), &window);
        label->move((i % 20) * 20, (i / 20) * 14);
    }
    window.show();
    QTimer tick;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    if (seconds > 0) {
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start(seconds * 1000);
    }
    return app.exec();
}
