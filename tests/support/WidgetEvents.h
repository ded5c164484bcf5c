#pragma once
// Records what reaches the widgets of one window: repaints and changes of geometry, visibility,
// enabled state and font, by control name, from the moment it is made.
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QStringList>
#include <QWidget>
#include <map>
#include <string>

namespace dravik::testing {

class WidgetEvents : public QObject {
public:
    explicit WidgetEvents(QWidget *window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // "LSize_3 Paint" and the like, in the order they came.
    QStringList seen;
    // Paint events by control name.
    std::map<QString, int> paints;

    // The first few events seen, for a failure message.
    std::string summary() const {
        const QStringList first = seen.mid(0, 12);
        return QStringLiteral("%1 events: %2%3")
            .arg(seen.size())
            .arg(first.join(QStringLiteral(", ")), seen.size() > first.size() ? ", ..." : "")
            .toStdString();
    }

    int paintCount() const {
        int total = 0;
        for (const auto &[name, count] : paints)
            total += count;
        return total;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != window_ && !window_->isAncestorOf(widget)))
            return false;
        const char *what = nullptr;
        switch (event->type()) {
        case QEvent::Paint:
            what = "Paint";
            ++paints[widget->objectName()];
            break;
        case QEvent::Move:
            what = "Move";
            break;
        case QEvent::Resize:
            what = "Resize";
            break;
        case QEvent::Show:
            what = "Show";
            break;
        case QEvent::Hide:
            what = "Hide";
            break;
        case QEvent::EnabledChange:
            what = "EnabledChange";
            break;
        case QEvent::FontChange:
            what = "FontChange";
            break;
        case QEvent::UpdateRequest:
            what = "UpdateRequest";
            break;
        default:
            break;
        }
        if (what)
            seen << widget->objectName() + QLatin1Char(' ') + QLatin1String(what);
        return false;
    }

private:
    QWidget *window_;
};

} // namespace dravik::testing
