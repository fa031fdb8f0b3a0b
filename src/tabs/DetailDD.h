#pragma once

#include "engine/FolderInfo.h"

#include <QAbstractItemModel>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

namespace tabs {

// The file outline's model: a category's top-level nodes, the ones the search lets through
// in catalogue order or the order of the last sort, and under each its children. The nodes
// are the catalogue's own, shared, never changed here: tick states and sizes the engine
// writes show at the next paint. Two levels only; only the top level is searched and sorted.
class DetailDD : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, DateColumn, PathColumn, ColumnCount };
    static constexpr int kRowHeight = 46;

    // Told of a click (or an accessibility action) on a row's box, with the state the box
    // asks for (0 or 1). The model changes nothing itself; the owner ticks through the engine.
    using OnCheck = std::function<void(const QModelIndex& index, engine::CheckState state)>;

    explicit DetailDD(std::vector<engine::FolderInfoPtr> files, QObject* parent = nullptr);

    const std::vector<engine::FolderInfoPtr>& files() const { return files_; }
    const QString& keywords() const { return keywords_; }
    const std::vector<engine::FolderInfoPtr>& filterFiles() const { return shown(); }

    // Reorders the shown top level by "name" (byte order), "size" or "date"; "ascending" puts
    // the smaller first, any other direction the larger. Any other key changes nothing.
    void sortDetailData(const QString& sortDirection, const QString& sortby);
    // Keeps the top-level nodes whose name contains the text, case-insensitively; all of
    // them for an empty text. Catalogue order.
    void searchFiles(const QString& keywords);
    // New top-level nodes; the stored search is applied again, any sort is dropped.
    void reloadData(std::vector<engine::FolderInfoPtr> files);

    void setOnCheck(OnCheck onCheck) { onCheck_ = std::move(onCheck); }
    // While a scan or clean of the module runs the boxes take no clicks.
    void setTicksEnabled(bool enabled);
    bool ticksEnabled() const { return ticksEnabled_; }

    // The node a row shows, or nullptr for an index that shows none (stale or foreign).
    engine::FolderInfo* nodeAt(const QModelIndex& index) const;
    engine::FolderInfoPtr sharedNodeAt(const QModelIndex& index) const;
    // Repaints a row, and with `withChildren` the rows below it, from the shared nodes.
    void reloadItem(const QModelIndex& index, bool withChildren);

    // Texts as rows show them: names and paths decoded the way the desktop decodes file
    // names (never dropped when not UTF-8), dates "yyyy-MM-dd HH:mm" in local time (empty
    // for an item without one), sizes through the byte formatter.
    static QString decodedName(std::string_view bytes);
    static QString dateText(const engine::Date& date);
    static QString sizeText(std::int64_t bytes);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A top-level index carries 0, a child index its parent's row + 1.
    const std::vector<engine::FolderInfoPtr>& shown() const { return allFiles_ ? files_ : filterFiles_; }
    engine::FolderInfo* topAt(int row) const;
    const engine::FolderInfoPtr* slotAt(const QModelIndex& index) const;
    template <typename KeyOf>
    void sortByKey(bool ascending, KeyOf keyOf);
    void applySearch();

    std::vector<engine::FolderInfoPtr> files_;
    QString keywords_;
    std::vector<engine::FolderInfoPtr> filterFiles_;
    // The rows are all of `files` in catalogue order (no search, no sort since).
    bool allFiles_ = false;
    OnCheck onCheck_;
    bool ticksEnabled_ = true;
};

}  // namespace tabs
