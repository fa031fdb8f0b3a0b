/*
 * Makes sure the screen reader factory exists once a list does.
 */
#include "tabs/TickListView.h"

#include "tabs/TickViewAccessible.h"

namespace tabs {

TickListView::TickListView(QWidget* parent) : QListView(parent) { TickViewAccessible::install(); }

}  // namespace tabs
