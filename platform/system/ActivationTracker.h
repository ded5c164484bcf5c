#pragma once
// The framework's "form activated" rule: the main window counts as activated when it gets the
// focus just after being shown, or after another window of this program (a message box, the
// colour dialog) had it. Coming back from another program does not count, so a click on the
// gadget after using something else leaves it where it is. Showing the main window also asks
// for its activation, as the framework does.
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace dravik {

class ActivationTracker : public QObject {
    Q_OBJECT
public:
    explicit ActivationTracker(QWidget *mainWindow);

    // Feeds one focus change; connected to QGuiApplication::focusWindowChanged, public so that
    // the rule can be driven directly.
    void focusWindowChanged(QWindow *focused);

signals:
    void activated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isMainWindow(const QWindow *window) const;

    QPointer<QWidget> main_;
    bool justShown_ = false;
    // Whether the window of this program that had the focus last was the main window.
    bool lastWasMain_ = false;
};

} // namespace dravik
