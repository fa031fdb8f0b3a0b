#pragma once

#include <QListView>

namespace tabs {

// The category list with tick boxes: read by a screen reader through TickViewAccessible, so a
// mixed box is heard as mixed.
class TickListView : public QListView {
    Q_OBJECT
public:
    explicit TickListView(QWidget* parent = nullptr);
};

}  // namespace tabs
