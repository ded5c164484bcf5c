// A small gadget built from the platform pieces alone, so the desktop checks can test them in
// a real X server whatever state the real program is in: the guard, the tool-window hints,
// the painted shape, the activation rule and the corner placement. A right click opens a
// message box, as the program's own yes/no boxes do.
#include "platform/system/ActivationTracker.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/ToolWindowHints.h"
#include "platform/system/WindowShape.h"
#include "window/Placement.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

namespace {

class StandIn : public QWidget {
public:
    StandIn() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setWindowTitle(QStringLiteral("Dravik"));
        setFixedSize(422, 354);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(128, 0, 0));
        setPalette(p);
        setAutoFillBackground(true);
        for (int row = 0; row < 4; ++row) {
            auto *bar = new QLabel(this);
            bar->setGeometry(200, 10 + row * 16, 150, 10);
            bar->setAutoFillBackground(true);
            QPalette barPalette = bar->palette();
            barPalette.setColor(QPalette::Window, row % 2 ? Qt::blue : Qt::magenta);
            bar->setPalette(barPalette);
            auto *text = new QLabel(
                QStringLiteral("%1,5 Gbyt %2:").arg(row * 11).arg(QChar('C' + row)), this);
            text->setGeometry(90, 8 + row * 16, 100, 14);
            QPalette textPalette = text->palette();
            textPalette.setColor(QPalette::WindowText, Qt::yellow);
            text->setPalette(textPalette);
        }
        new dravik::ToolWindowHints(this);
        shape_ = new dravik::WindowShape(this);
        auto *activation = new dravik::ActivationTracker(this);
        connect(activation, &dravik::ActivationTracker::activated, this, [this] {
            dravik::moveToTopRight(this);
            shape_->scheduleUpdate();
        });
    }

protected:
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        // Qt may not yet know where the window manager put a frameless window; place it
        // again once it is mapped.
        QTimer::singleShot(200, this, [this] { dravik::moveToTopRight(this); });
    }

    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::RightButton)
            QMessageBox::warning(this, QStringLiteral("Dravik"), QStringLiteral("Delete?"),
                                 QMessageBox::Yes | QMessageBox::No);
        // The program raises and activates its window after its own dialogs close.
        raise();
        activateWindow();
    }

    void keyPressEvent(QKeyEvent *event) override {
        switch (event->key()) {
        case Qt::Key_R: // a change of window flags: withdrawn and mapped again
            setWindowFlags(windowFlags() ^ Qt::WindowDoesNotAcceptFocus);
            show();
            break;
        case Qt::Key_H: // hidden and shown again, as to the tray and back
            hide();
            QTimer::singleShot(300, this, [this] { show(); });
            break;
        case Qt::Key_T: // the next show puts up a new X window
            onTop_ = !onTop_;
            dravik::ToolWindowHints::setStaysOnTop(this, onTop_);
            break;
        default:
            QWidget::keyPressEvent(event);
        }
    }

private:
    dravik::WindowShape *shape_;
    bool onTop_ = false;
};

} // namespace

int main(int argc, char **argv) {
    dravik::SingleInstance guard;
    if (guard.tryAcquire() == dravik::SingleInstance::Result::HeldByOther)
        return 0;
    // Stands for the store the real program reads and writes at start-up.
    QFile store(qEnvironmentVariable("DRAVIK_REGISTRY"));
    if (!store.fileName().isEmpty() && store.open(QIODevice::Append))
        store.write("started\n");
    store.close();

    QApplication app(argc, argv);
    StandIn window;
    dravik::moveToTopRight(&window);
    window.show();
    return app.exec();
}
