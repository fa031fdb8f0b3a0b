/*
 * Presents scanned files as a two-level tree: top rows and, under a folder, its direct children.
 * An index carries its place in internalId: 0 for a top row, otherwise the parent's row plus 1, so
 * no node pointer is stored in it. files_ keeps the list in the order it was given, while
 * filterFiles_ holds the searched or sorted rows and is used when allFiles_ is false. Ticks are
 * not written here but passed to the onCheck callback.
 */
#include "tabs/DetailDD.h"

#include "look/UIUtil.h"
#include "platform/ByteCountFormatter.h"
#include "tabs/NodeIcon.h"
#include "tabs/TickBox.h"

#include <QDateTime>
#include <QFile>
#include <QLatin1StringView>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_map>

namespace tabs {

namespace {

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass the
// comparison as if it were ASCII.
bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Case-insensitive containment over the decoded name; pure-ASCII names (most of them) are
// compared in place, so a search over a million nodes makes no copies.
bool nameContains(std::string_view name, const QString& keywords) {
    // ASCII bytes mean the same in Latin-1, so the view can be compared with the keywords without
    // decoding.
    if (isAscii(name))
        return QLatin1StringView(name.data(), static_cast<qsizetype>(name.size()))
            .contains(keywords, Qt::CaseInsensitive);
    return DetailDD::decodedName(name).contains(keywords, Qt::CaseInsensitive);
}

}  // namespace

DetailDD::DetailDD(std::vector<engine::FolderInfoPtr> files, QObject* parent)
    : QAbstractItemModel(parent), files_(std::move(files)) {}

QString DetailDD::decodedName(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The distant past stands for a date that is not known and gives an empty cell. Other dates are
// shown in local time, to the minute.
QString DetailDD::dateText(const engine::Date& date) {
    if (date == engine::kDistantPast) return QString();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString DetailDD::sizeText(std::int64_t bytes) {
    return QString::fromStdString(platform::ByteCountFormatter::format(bytes));
}

// Rebuilds the rows from files_, so an earlier sort is lost and must be asked for again. Only
// top-level names are tested; children come and go with their folder. Call it between
// beginResetModel and endResetModel, because the row count may change.
void DetailDD::applySearch() {
    filterFiles_.clear();
    // No search: the rows are `files` itself, no second list of a million references.
    allFiles_ = keywords_.isEmpty();
    if (allFiles_) return;
    for (const engine::FolderInfoPtr& node : files_)
        if (nameContains(node->name, keywords_)) filterFiles_.push_back(node);
}

void DetailDD::searchFiles(const QString& keywords) {
    beginResetModel();
    // Kept so that reloadData can apply the same search to a new list.
    keywords_ = keywords;
    applySearch();
    endResetModel();
}

void DetailDD::reloadData(std::vector<engine::FolderInfoPtr> files) {
    beginResetModel();
    files_ = std::move(files);
    applySearch();
    endResetModel();
}

// Sorts the top level only; children keep their order within their folder. Any direction other
// than "ascending" sorts downwards. An unknown key returns before the first layout signal, so
// views are not left waiting for the second one.
void DetailDD::sortDetailData(const QString& sortDirection, const QString& sortby) {
    const bool ascending = sortDirection == QLatin1String("ascending");
    enum class Key { Name, Size, Date } key;
    if (sortby == QLatin1String("name"))
        key = Key::Name;
    else if (sortby == QLatin1String("size"))
        key = Key::Size;
    else if (sortby == QLatin1String("date"))
        key = Key::Date;
    else
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows that views remember (selection, current, expanded) follow their nodes.
    const QModelIndexList remembered = persistentIndexList();
    // A position that survives the sort: the top-level node itself instead of its row number, and
    // the row beneath it, or -1 when the index was the top row.
    struct Where {
        engine::FolderInfo* top;
        int childRow;
        int column;
    };
    std::vector<Where> where;
    where.reserve(static_cast<std::size_t>(remembered.size()));
    // Must run before the sort, while row numbers still lead to the old nodes. An index with
    // internalId 3 and row 1, for example, is the second child of top row 2.
    for (const QModelIndex& index : remembered) {
        if (index.internalId() == 0)
            where.push_back({topAt(index.row()), -1, index.column()});
        else
            where.push_back({topAt(static_cast<int>(index.internalId()) - 1), index.row(), index.column()});
    }

    switch (key) {
        case Key::Name:  // plain byte order, so "Zeta" sorts before "alpha"
            sortByKey(ascending, [](const engine::FolderInfo& n) { return std::string_view(n.name); });
            break;
        case Key::Size:
            sortByKey(ascending, [](const engine::FolderInfo& n) { return static_cast<std::int64_t>(n.size); });
            break;
        case Key::Date:
            sortByKey(ascending, [](const engine::FolderInfo& n) { return n.date; });
            break;
    }

    if (!remembered.isEmpty()) {
        // Maps each node to its new row in one pass, so that many remembered rows do not each need
        // a search through the whole list.
        std::unordered_map<engine::FolderInfo*, int> rowOf;
        rowOf.reserve(shown().size());
        for (std::size_t i = 0; i < shown().size(); ++i) rowOf.emplace(shown()[i].get(), static_cast<int>(i));
        QModelIndexList moved;
        moved.reserve(remembered.size());
        for (const Where& w : where) {
            // A node that cannot be found gets an invalid index instead of being left out, because
            // changePersistentIndexList matches the two lists by position. A child keeps its row
            // and only its parent's number changes: if the parent moves to row 7, the new
            // internalId is 8.
            auto it = rowOf.find(w.top);
            if (it == rowOf.end())
                moved.push_back(QModelIndex());
            else if (w.childRow < 0)
                moved.push_back(createIndex(it->second, w.column, quintptr(0)));
            else
                moved.push_back(createIndex(w.childRow, w.column, quintptr(it->second + 1)));
        }
        changePersistentIndexList(remembered, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

template <typename KeyOf>
void DetailDD::sortByKey(bool ascending, KeyOf keyOf) {
    // The keys are read once into a flat array: sorting a million nodes through their
    // pointers would spend its time on cache misses.
    if (allFiles_) {
        // The sort works on a copy of the pointers, so files_ keeps its order for the next search
        // or reset.
        filterFiles_ = files_;
        allFiles_ = false;
    }
    using K = decltype(keyOf(std::declval<const engine::FolderInfo&>()));
    // Each key travels with the position it came from. Name keys are views into the nodes, not
    // copies of the text; they stay valid because only the pointers to the nodes are moved.
    std::vector<std::pair<K, std::uint32_t>> keys;
    keys.reserve(filterFiles_.size());
    for (std::size_t i = 0; i < filterFiles_.size(); ++i)
        keys.emplace_back(keyOf(*filterFiles_[i]), static_cast<std::uint32_t>(i));
    // The descending order swaps the operands instead of negating the result: equal keys must
    // compare false both ways, or std::sort has undefined behaviour. Rows with equal keys may end
    // up in any order, since this sort is not stable.
    if (ascending)
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<engine::FolderInfoPtr> sorted;
    sorted.reserve(filterFiles_.size());
    // Each position occurs exactly once in keys, so no pointer is moved from twice.
    for (const auto& k : keys) sorted.push_back(std::move(filterFiles_[k.second]));
    filterFiles_ = std::move(sorted);
}

void DetailDD::setTicksEnabled(bool enabled) {
    if (ticksEnabled_ == enabled) return;
    ticksEnabled_ = enabled;
    // Flags are read at paint and click time; one signal over the top level repaints them.
    if (!shown().empty()) emit dataChanged(index(0, 0), index(static_cast<int>(shown().size()) - 1, ColumnCount - 1));
}

// Looks up a row in the list currently displayed, not in files_; null when the row is out of
// range.
engine::FolderInfo* DetailDD::topAt(int row) const {
    if (row < 0 || row >= static_cast<int>(shown().size())) return nullptr;
    return shown()[static_cast<std::size_t>(row)].get();
}

// Turns an index into the list element that it stands for; nodeAt and sharedNodeAt both build on
// it. The result points into a vector, so it must be used before the rows are sorted, searched or
// reloaded.
const engine::FolderInfoPtr* DetailDD::slotAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    if (index.internalId() == 0) {
        if (index.row() >= static_cast<int>(shown().size())) return nullptr;
        return &shown()[static_cast<std::size_t>(index.row())];
    }
    // Undoes the + 1 of index(): internalId 5 means the parent is top row 4.
    engine::FolderInfo* parent = topAt(static_cast<int>(index.internalId()) - 1);
    // The clean may shorten a folder's children before the outline is reloaded.
    if (!parent || index.row() >= static_cast<int>(parent->children.size())) return nullptr;
    return &parent->children[static_cast<std::size_t>(index.row())];
}

// Returns the FolderInfoPtr by value, so the caller's copy does not depend on the list element
// staying where it is.
engine::FolderInfoPtr DetailDD::sharedNodeAt(const QModelIndex& index) const {
    const engine::FolderInfoPtr* slot = slotAt(index);
    return slot ? *slot : nullptr;
}

engine::FolderInfo* DetailDD::nodeAt(const QModelIndex& index) const {
    const engine::FolderInfoPtr* slot = slotAt(index);
    return slot ? slot->get() : nullptr;
}

void DetailDD::reloadItem(const QModelIndex& item, bool withChildren) {
    if (!item.isValid()) return;
    // Moved to column 0 first, because rowCount and index accept only that column as a parent; a
    // click on the size cell would otherwise find no children.
    const QModelIndex row = item.siblingAtColumn(0);
    emit dataChanged(row, row.siblingAtColumn(ColumnCount - 1));
    if (!withChildren) return;
    const int count = rowCount(row);
    if (count > 0) emit dataChanged(index(0, 0, row), index(count - 1, ColumnCount - 1, row));
}

// Children exist only under column 0 of a top row; a parent that is itself a child gives an
// invalid index, which limits the tree to two levels. The third child of top row 4 becomes row 2
// with internalId 5; the + 1 keeps children of row 0 apart from top rows.
QModelIndex DetailDD::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount) return QModelIndex();
    if (!parent.isValid()) {
        if (row >= static_cast<int>(shown().size())) return QModelIndex();
        return createIndex(row, column, quintptr(0));
    }
    if (parent.model() != this || parent.internalId() != 0 || parent.column() != 0) return QModelIndex();
    engine::FolderInfo* top = topAt(parent.row());
    if (!top || row >= static_cast<int>(top->children.size())) return QModelIndex();
    return createIndex(row, column, quintptr(parent.row() + 1));
}

// Computed from the number alone, without touching a node, so it works even if the folder's
// children have changed. The parent is always given in column 0, as Qt models do by convention.
QModelIndex DetailDD::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) return QModelIndex();
    return createIndex(static_cast<int>(child.internalId()) - 1, 0, quintptr(0));
}

int DetailDD::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(shown().size());
    // Must agree with index(): wherever that refuses a parent, the count here is 0.
    if (parent.internalId() != 0 || parent.column() != 0) return 0;
    engine::FolderInfo* top = topAt(parent.row());
    return top ? static_cast<int>(top->children.size()) : 0;
}

int DetailDD::columnCount(const QModelIndex&) const { return ColumnCount; }

// Each role looks the node up again, so a stale index yields an empty value. Roles that do not
// apply to a column leave the switch and return an empty value too.
QVariant DetailDD::data(const QModelIndex& index, int role) const {
    const engine::FolderInfo* node = nodeAt(index);
    if (!node) return QVariant();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            switch (column) {
                case NameColumn:
                    return decodedName(node->name);
                case SizeColumn:
                    return sizeText(node->size);
                case DateColumn:
                    return dateText(node->date);
                case PathColumn:
                    return decodedName(node->url);
            }
            break;
        case Qt::ToolTipRole:
            // The tooltip on the name also shows the full path, since the name alone does not tell
            // where the file lies.
            if (column == NameColumn || column == PathColumn) return look::UIUtil::plainToolTip(decodedName(node->url));
            break;
        case Qt::DecorationRole:
            if (column == NameColumn) return NodeIcon::icon(node->icon, node->name);
            break;
        case Qt::CheckStateRole:
            if (column == NameColumn) return TickBox::toQt(node->checked);
            break;
        case Qt::SizeHintRole:
            return QSize(-1, kRowHeight);
        case Qt::TextAlignmentRole:
            if (column == SizeColumn) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

// Only the name column has a box. The node is not changed here and no signal is sent; whoever
// handles onCheck updates the nodes, and reloadItem can then repaint them.
bool DetailDD::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != NameColumn || !ticksEnabled_ || !nodeAt(index)) return false;
    const engine::CheckState state = TickBox::fromQt(value.toInt());
    // A mixed state (-1) becomes a full tick, so the callback sees only 0 or 1.
    if (onCheck_) onCheck_(index, state == -1 ? 1 : state);
    return true;
}

Qt::ItemFlags DetailDD::flags(const QModelIndex& index) const {
    if (!nodeAt(index)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == NameColumn && ticksEnabled_) f |= Qt::ItemIsUserCheckable;
    // True for files, empty folders and second-level rows alike, so a view need not offer to
    // expand them.
    if (rowCount(index) == 0) f |= Qt::ItemNeverHasChildren;
    return f;
}

QVariant DetailDD::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and roles other than the display text are left to the view's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
        case NameColumn:
            return tr("Name");
        case SizeColumn:
            return tr("Size");
        case DateColumn:
            return tr("Modified");
        case PathColumn:
            return tr("Path");
    }
    return QVariant();
}

}  // namespace tabs
