/*
 * Makes sure the screen reader factory exists once an outline does.
 */
#include "tabs/TickTreeView.h"

#include "tabs/TickViewAccessible.h"

namespace tabs {

TickTreeView::TickTreeView(QWidget* parent) : QTreeView(parent) { TickViewAccessible::install(); }

}  // namespace tabs
