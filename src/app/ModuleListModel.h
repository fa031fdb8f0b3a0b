#pragma once

#include "engine/Module.h"

#include <QAbstractListModel>
#include <QIcon>

#include <vector>

namespace app {

// The module list's rows: one per catalogue entry, from a copy of the catalogue. The pictures
// are loaded once, not on every paint of a row.
class ModuleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ImageRole = Qt::UserRole + 1, TabRole };

    explicit ModuleListModel(std::vector<engine::Module> modules, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The title under DisplayRole (and as the accessible text), the picture, the tab.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<engine::Module>& modules() const { return modules_; }

private:
    std::vector<engine::Module> modules_;
    std::vector<QIcon> icons_;
};

}  // namespace app
