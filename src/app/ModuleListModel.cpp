/*
 * Serves a fixed list of modules to a view, with title, picture and tab under separate roles. The
 * constructor looks up one icon per module, and data() reads both vectors by the same row number,
 * so they must keep the same length and order.
 */
#include "app/ModuleListModel.h"

#include "look/NamedImage.h"

namespace app {

ModuleListModel::ModuleListModel(std::vector<engine::Module> modules, QObject* parent)
    : QAbstractListModel(parent), modules_(std::move(modules)) {
    icons_.reserve(modules_.size());
    // Reads modules_, because the parameter has been moved from by now.
    for (const engine::Module& module : modules_) icons_.push_back(look::NamedImage::icon(module.image));
}

int ModuleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(modules_.size());
}

QVariant ModuleListModel::data(const QModelIndex& index, int role) const {
    // Keeps the unchecked vector accesses below within range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const engine::Module& module = modules_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(module.title);
    case Qt::DecorationRole:
        return icons_[std::size_t(index.row())];
    case ImageRole:
        return QString::fromStdString(module.image);
    case TabRole:
        return QString::fromStdString(module.tab);
    default:
        return {};
    }
}

}  // namespace app
