#include "platform/widgets/TabStops.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace dravik {

namespace {
// Where a control keeps its own focus policy while its frame is out of sight.
constexpr char KeptPolicy[] = "dravikKeptFocusPolicy";
} // namespace

void setTabStops(QWidget *frame, bool on) {
    if (!on) {
        QWidget *focused = QApplication::focusWidget();
        if (focused && frame->isAncestorOf(focused))
            focused->clearFocus();
    }
    for (QWidget *w : frame->findChildren<QWidget *>()) {
        const QVariant kept = w->property(KeptPolicy);
        if (on && kept.isValid()) {
            w->setFocusPolicy(Qt::FocusPolicy(kept.toInt()));
            w->setProperty(KeptPolicy, QVariant());
        } else if (!on && !kept.isValid() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setProperty(KeptPolicy, int(w->focusPolicy()));
            w->setFocusPolicy(Qt::NoFocus);
        }
    }
}

} // namespace dravik
