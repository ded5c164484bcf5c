#pragma once
// The slide-out panels' texts: each drawn twice, a coloured front copy over a darker copy
// one pixel off.
#include "platform/widgets/Colors.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace dravik {

class FrameworkLabel;

struct ShadowedText {
    FrameworkLabel *front = nullptr;
    FrameworkLabel *shadow = nullptr;

    // A value label's new text reaches its copy too.
    void setText(const QString &text) const;
    // Both copies, for binding clicks, the drag and the popup menu.
    FrameworkLabel *const *begin() const { return &front; }
    FrameworkLabel *const *end() const { return &shadow + 1; }
};

// A bold, auto-sized text at `at` in the window's font; the copy (named name + "Shadow") lies
// at `at` + shadowOffset beneath it, hidden from screen readers. The shadow copy may get a
// different text.
ShadowedText addShadowedText(QWidget *parent, const QString &name, const QString &text, QPoint at,
                             TColor front, TColor shadow = clNavy, QPoint shadowOffset = {1, 1});

// A value that changes, right-justified: its right edge stays at at.x + width.
ShadowedText addShadowedValue(QWidget *parent, const QString &name, const QString &text, QPoint at,
                              int width, TColor front);

} // namespace dravik
