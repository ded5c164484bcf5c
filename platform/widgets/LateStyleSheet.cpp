#include "platform/widgets/LateStyleSheet.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace dravik {
namespace {

class SheetOnShow : public QObject {
public:
    SheetOnShow(QWidget *widget, const QString &sheet) : QObject(widget), sheet_(sheet) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            static_cast<QWidget *>(watched)->setStyleSheet(sheet_);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QString sheet_;
};

} // namespace

void setStyleSheetWhenShown(QWidget *widget, const QString &sheet) {
    // A sheet asked again before the first show replaces the one waiting.
    // (Not findChildren: without a meta-object of its own it would match every child.)
    const QObjectList children = widget->children();
    for (QObject *child : children)
        if (auto *waiting = dynamic_cast<SheetOnShow *>(child))
            delete waiting;
    if (widget->isVisible())
        widget->setStyleSheet(sheet);
    else
        new SheetOnShow(widget, sheet);
}

} // namespace dravik
