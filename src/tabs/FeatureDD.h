#pragma once

#include "engine/Feature.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>

#include <vector>

class QAbstractItemView;

namespace tabs {

class FeatureCellDelegate;

// The feature table's rows: one per advertised feature of a module, in catalogue order, with
// the delegate that paints them as "featureCell". No row can be selected.
class FeatureDD : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;

    explicit FeatureDD(std::vector<engine::Feature> features, QObject* parent = nullptr);

    const std::vector<engine::Feature>& features() const { return features_; }
    void setFeatures(std::vector<engine::Feature> features);
    const QString& cellViewName() const { return cellViewName_; }

    // Makes this the model and its delegate the delegate of `view`, with no selection.
    void attach(QAbstractItemView* view);
    FeatureCellDelegate* delegate() const { return delegate_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void loadIcons();

    std::vector<engine::Feature> features_;
    std::vector<QIcon> icons_;  // made when the rows are set, so painting does no file reads
    const QString cellViewName_;
    FeatureCellDelegate* delegate_;
};

}  // namespace tabs
