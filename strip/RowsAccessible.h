#pragma once
// The drive rows as screen readers meet them: each present drive is one object (its
// RowFocus) that says the whole row; the controls that paint the row (bar, size and its
// shadow, unit letter, type icon, letter, label) are not offered as objects of their own, and
// the row of an absent drive is not offered at all.
class QObject;
class QWidget;

namespace dravik {

// Makes the window with drive rows and the rows' focus stand-ins answer as above.
void installRowsAccessible(QWidget *form);
// Drops what assistive technology was told of the object before it was fully made, so that it
// is asked afresh.
void renewAccessible(QObject *object);

} // namespace dravik
