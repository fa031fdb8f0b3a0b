#pragma once

#include "ui/CustomHighlineRowView.h"
#include "look/CellLook.h"

namespace app {

// Paints a module row, the cell "ModuleCell": the entry's picture and its title in the
// theme's "module_name_font", read once when the delegate is made; the selected row takes
// "main_module_select_color".
class ModuleCellDelegate : public ui::CustomHighlineRowView {
    Q_OBJECT
public:
    static constexpr const char* identifier = "ModuleCell";
    static constexpr int rowHeight = 100;

    explicit ModuleCellDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    look::CellLook title_;
};

}  // namespace app
