#pragma once

#include <QTreeView>

namespace tabs {

// The file outline with tick boxes: read by a screen reader through TickViewAccessible, so a
// mixed box is heard as mixed.
class TickTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TickTreeView(QWidget* parent = nullptr);
};

}  // namespace tabs
