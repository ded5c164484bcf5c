// The yardstick for the gadget's memory: a bare Qt window with as many child widgets as the
// gadget has (24 rows of 9 controls), doing nothing.
#include <QApplication>
#include <QLabel>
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
    return app.exec();
}
