/*
 * Serves a list of features as read-only rows of picture and description, and sets up the view
 * that shows them. Icons are loaded once per feature list, not at each paint, and data reads both
 * lists by the same row number, so they must change together.
 */
#include "tabs/FeatureDD.h"

#include "look/NamedImage.h"
#include "tabs/FeatureCellDelegate.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace tabs {

FeatureDD::FeatureDD(std::vector<engine::Feature> features, QObject* parent)
    : QAbstractListModel(parent),
      features_(std::move(features)),
      cellViewName_(FeatureCellDelegate::identifier()),
      delegate_(new FeatureCellDelegate(this)) {
    loadIcons();
}

// The icons and the delegate's look are renewed inside the reset, so views that read the rows
// again after it find everything matching.
void FeatureDD::setFeatures(std::vector<engine::Feature> features) {
    beginResetModel();
    features_ = std::move(features);
    loadIcons();
    delegate_->restyle();
    endResetModel();
}

void FeatureDD::loadIcons() {
    icons_.clear();
    icons_.reserve(features_.size());
    for (const engine::Feature& feature : features_) icons_.push_back(look::NamedImage::icon(feature.image));
}

// Neither setModel nor setItemDelegate takes ownership. The delegate is this model's child, so the
// model has to outlive its use by the view.
void FeatureDD::attach(QAbstractItemView* view) {
    if (!view) return;
    view->setModel(this);
    view->setItemDelegate(delegate_);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A table takes its row height from the header, not from the delegate.
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->setShowGrid(false);
        table->horizontalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->hide();
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    }
}

int FeatureDD::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(features_.size());
}

QVariant FeatureDD::data(const QModelIndex& index, int role) const {
    // Rejects an invalid index, one of another model and a row past the end, so the unchecked
    // vector accesses below stay in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(features_[row].description);
    case Qt::DecorationRole:
        return icons_[row];
    case Qt::SizeHintRole:
        // The width of 0 asks for nothing; only the height matters here.
        return QSize(0, kRowHeight);
    default:
        return {};
    }
}

Qt::ItemFlags FeatureDD::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

}  // namespace tabs
