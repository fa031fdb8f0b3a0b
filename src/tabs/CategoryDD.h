#pragma once

#include "engine/Category.h"
#include "engine/EngineCallbacks.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace tabs {

// The category list's model: copies of one module's category records, taken at the last
// reloadData, so a later change in the catalogue shows only after the next reload.
class CategoryDD : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 69;
    using OnSelectRow = std::function<void(int row)>;
    // A click (or an accessibility action) on a row's box, with the state asked for (0 or 1).
    using OnCheck = std::function<void(int row, engine::CheckState state)>;

    explicit CategoryDD(int index = 1, OnSelectRow onSelectRow = {}, QObject* parent = nullptr);

    const std::vector<engine::Category>& categories() const { return categories_; }
    int moduleIndex() const { return index_; }
    const OnSelectRow& onSelectRow() const { return onSelectRow_; }

    // Stores the index and copies that module's categories; views are told (a reset only
    // when the rows changed).
    void reloadData(int index);
    // After a tick: takes the tick states and sizes again, without copying every category's
    // node list (a category of a million nodes would cost a copy per click).
    void reloadStates();
    // Scans the module, reloading the copies before `done`.
    void scan(engine::Progress progress, engine::ShowPercent showPercent, engine::Done done);
    // The user picked a row: tells onSelectRow; true lets the selection happen.
    bool shouldSelectRow(int row);

    void setOnCheck(OnCheck onCheck) { onCheck_ = std::move(onCheck); }
    void setTicksEnabled(bool enabled);
    bool ticksEnabled() const { return ticksEnabled_; }
    // Repaints one row from the copies.
    void reloadRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

private:
    const engine::Category* at(const QModelIndex& index) const;

    std::vector<engine::Category> categories_;
    int index_;
    OnSelectRow onSelectRow_;
    OnCheck onCheck_;
    bool ticksEnabled_ = true;
};

}  // namespace tabs
