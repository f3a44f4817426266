/*
 * Builds the 3-D scatter controls of the pop-up and keeps them and the item in step in both
 * directions. A user's edit writes one column through setData, and updateUi shows a column's
 * current value in its control. The signals connected here (clicked, activated, editingFinished)
 * are not sent by the setters that updateUi calls, so showing a value does not write it back.
 */
#include "ModelView/View/Resource/scatter3dresourcesettingwidget.h"

#include "ModelView/Model/Resource/scatter3dresourceitem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {
// Makes a box that shows a fraction of the item in percent: 5.0 entered is stored as 0.05, and
// updateUi multiplies by 100 to show it. The box has no parent yet; the constructor passes it on
// to appendDetailsWidgets.
QDoubleSpinBox* makePercentBox(const QString& prefix, const QString& suffix, Scatter3DResourceItem* item,
                               int column, QObject* context)
{
    auto* box = new QDoubleSpinBox();
    // One decimal of a percent is a step of 0.001 in the stored fraction.
    box->setDecimals(1);
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    box->setRange(0, 100);
    // editingFinished comes on Enter or loss of focus, not with every key, so a half-typed number
    // does not reach the item.
    QObject::connect(box, &QDoubleSpinBox::editingFinished, context,
                     [item, column, box] { item->setData(column, box->value() / 100.); });
    return box;
}
} // namespace

Scatter3DResourceSettingWidget::Scatter3DResourceSettingWidget(Scatter3DResourceItem* item, QWidget* parent)
    : ChartResourceSettingWidget(item, parent)
    , scatter3DItem_(item)
{
    markerBox_ = new QCheckBox(tr("Marker"));
    connect(markerBox_, &QCheckBox::clicked, this,
            [this](bool checked) { scatter3DItem_->setData(Scatter3DResourceItem::ShowMarkerColumn, checked); });
    scatterTrackBox_ = new QCheckBox(tr("Scatter Track"));
    connect(scatterTrackBox_, &QCheckBox::clicked, this, [this](bool checked) {
        scatter3DItem_->setData(Scatter3DResourceItem::ShowScatterTrackColumn, checked);
    });
    markerTypeBox_ = new QComboBox();
    markerTypeBox_->addItems(Scatter3DResourceItem::markerTypeNames());
    // The index is stored as the marker type, so the order of markerTypeNames has to match the
    // type values Scatter3DResource switches on.
    connect(markerTypeBox_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { scatter3DItem_->setData(Scatter3DResourceItem::MarkerTypeColumn, index); });
    markerSizeBox_ = makePercentBox(tr("Marker Size: "), tr(" %"), item, Scatter3DResourceItem::MarkerSizeColumn, this);
    trackWidthBox_ = makePercentBox(tr("Track Width: "), tr(" %"), item, Scatter3DResourceItem::TrackWidthColumn, this);
    trackLengthBox_ = new QSpinBox();
    trackLengthBox_->setPrefix(tr("Track Length: "));
    trackLengthBox_->setSuffix(tr(" Points"));
    // The box clamps what it is given to this range: an item value of 0 would show as 1.
    trackLengthBox_->setRange(1, 100000);
    connect(trackLengthBox_, &QSpinBox::editingFinished, this, [this] {
        scatter3DItem_->setData(Scatter3DResourceItem::TrackLengthColumn, trackLengthBox_->value());
    });
    appendDetailsWidgets({markerBox_, scatterTrackBox_, markerTypeBox_, markerSizeBox_, trackWidthBox_, trackLengthBox_});
}

void Scatter3DResourceSettingWidget::updateUi(int column)
{
    // The live value changes with every position and shows nowhere here.
    if (column == Scatter3DResourceItem::ValueColumn)
        return;
    const QVariant value = scatter3DItem_->data(column, Qt::DisplayRole);
    switch (column) {
    case Scatter3DResourceItem::ShowMarkerColumn:
        markerBox_->setChecked(value.toBool());
        break;
    case Scatter3DResourceItem::ShowScatterTrackColumn:
        scatterTrackBox_->setChecked(value.toBool());
        break;
    case Scatter3DResourceItem::MarkerTypeColumn:
        markerTypeBox_->setCurrentIndex(value.toInt());
        break;
    case Scatter3DResourceItem::MarkerSizeColumn:
        markerSizeBox_->setValue(value.toDouble() * 100.);
        break;
    case Scatter3DResourceItem::TrackWidthColumn:
        trackWidthBox_->setValue(value.toDouble() * 100.);
        break;
    case Scatter3DResourceItem::TrackLengthColumn:
        trackLengthBox_->setValue(value.toInt());
        break;
    default:
        if (column <= Scatter3DResourceItem::ColorColumn)
            ChartResourceSettingWidget::updateUi(column);
        break;
    }
}
