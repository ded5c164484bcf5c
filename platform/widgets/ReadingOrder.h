#pragma once
// The order a person reads a panel in: line by line from the top, each line from the left.
// Screen readers list a panel's parts in it, and Tab walks its controls in it.
#include <vector>

class QWidget;

namespace dravik {

// Sorts widgets lying inside frame (at any depth) by where they show in it. Widgets whose
// middles are within a few pixels of the same height stand on one line.
void sortInReadingOrder(std::vector<QWidget *> &widgets, const QWidget *frame);

// Chains the controls inside frame that Tab reaches, in reading order; the chain goes on from
// the last one to wherever it went before.
void tabInReadingOrder(QWidget *frame);

} // namespace dravik
