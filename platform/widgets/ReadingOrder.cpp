/*
 * Orders widgets by the middles of their rectangles, measured in the frame's coordinates so that
 * different parents compare. The sort goes by height first, then cuts the result into lines and
 * sorts each line from the left. The tab chain is built from the same order, linking each control
 * to the one before it.
 */
#include "platform/widgets/ReadingOrder.h"

#include <QWidget>
#include <algorithm>

namespace dravik {

namespace {

// A caption and the control beside it rarely share their middle row exactly.
constexpr int SameLine = 4;

QPoint middleIn(const QWidget *w, const QWidget *frame) {
    return w->mapTo(frame, w->rect().center());
}

} // namespace

void sortInReadingOrder(std::vector<QWidget *> &widgets, const QWidget *frame) {
    struct Placed {
        QWidget *widget;
        QPoint middle;
    };
    std::vector<Placed> placed;
    placed.reserve(widgets.size());
    for (QWidget *w : widgets)
        placed.push_back({w, middleIn(w, frame)});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.middle.y() < b.middle.y(); });
    // Lines: from each line's first (highest) widget down to SameLine below it.
    for (auto line = placed.begin(); line != placed.end();) {
        // Measured from the line's first widget, not from the neighbour: middles at 10, 13 and 15
        // give one line of 10 and 13, and 15 starts the next.
        const int top = line->middle.y();
        auto end = std::find_if(line, placed.end(),
                                [top](const Placed &p) { return p.middle.y() > top + SameLine; });
        std::stable_sort(line, end, [](const Placed &a, const Placed &b) {
            return a.middle.x() < b.middle.x();
        });
        line = end;
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        widgets[i] = placed[i].widget;
}

void tabInReadingOrder(QWidget *frame) {
    std::vector<QWidget *> controls;
    for (QWidget *w : frame->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isWindow())
            controls.push_back(w);
    sortInReadingOrder(controls, frame);
    for (std::size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

} // namespace dravik
