/*
 * Builds the controls that edit one scatter item and keeps them in step with it. Each control
 * writes the user's choice into a column of the item through setData, and updateUi copies a
 * column's value back into its control. None of the signals connected here fires when code sets a
 * value, so that copy does not start another write. The marker kind and its image belong together:
 * the customized kind is written only once the item has a file path.
 */
#include "ModelView/View/Resource/scatterresourcesettingwidget.h"

#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/View/Resource/markertype2d.h"
#include "common/zpathlocal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QSpinBox>
#include <QToolButton>

namespace {
QCheckBox* makeCheckBox(const QString& text, ScatterResourceItem* item, int column, QObject* context)
{
    auto* box = new QCheckBox(text);
    // Uses clicked rather than toggled, because toggled would also fire on the setChecked calls in
    // updateUi. The connection ends with the context object, and the item is held as a plain
    // pointer, so it must live as long as the box can be clicked.
    QObject::connect(box, &QCheckBox::clicked, context, [item, column](bool checked) { item->setData(column, checked); });
    return box;
}

QSpinBox* makeSpinBox(const QString& prefix, const QString& suffix, int maximum, ScatterResourceItem* item,
                      int column, QObject* context)
{
    auto* box = new QSpinBox();
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    // The range also clamps what updateUi sets: with a maximum of 100, a stored 250 shows as 100
    // while the item keeps 250.
    box->setRange(1, maximum);
    // Writes only when the entry is finished by Enter or by losing the focus. Typing 45 therefore
    // stores 45 once, without a 4 in between.
    QObject::connect(box, &QSpinBox::editingFinished, context,
                     [item, column, box] { item->setData(column, box->value()); });
    return box;
}
} // namespace

ScatterResourceSettingWidget::ScatterResourceSettingWidget(ScatterResourceItem* item, QWidget* parent)
    : ChartResourceSettingWidget(item, parent)
    , scatterItem_(item)
{
    markerBox_ = makeCheckBox(tr("Marker"), item, ScatterResourceItem::ShowMarkerColumn, this);
    lineTrackBox_ = makeCheckBox(tr("Line Track"), item, ScatterResourceItem::ShowLineTrackColumn, this);
    scatterTrackBox_ = makeCheckBox(tr("Scatter Track"), item, ScatterResourceItem::ShowScatterTrackColumn, this);
    markerTypeBox_ = new QComboBox();
    markerTypeBox_->addItems(markerType2DNames());
    // The list index is used as the MarkerType2D value, so markerType2DNames must keep the order
    // of the enum.
    connect(markerTypeBox_, QOverload<int>::of(&QComboBox::activated), this,
            &ScatterResourceSettingWidget::handleMarkerTypeActivated);
    markerFileButton_ = new QToolButton();
    connect(markerFileButton_, &QToolButton::clicked, this, [this] { chooseMarkerFile(); });
    markerSizeBox_ = makeSpinBox(tr("Marker Size: "), tr(" px"), 100, item, ScatterResourceItem::MarkerSizeColumn, this);
    nameLabelBox_ = makeCheckBox(tr("Name Label"), item, ScatterResourceItem::ShowNameColumn, this);
    positionLabelBox_ = makeCheckBox(tr("Position Label"), item, ScatterResourceItem::ShowCoordinateColumn, this);
    trackWidthBox_ = makeSpinBox(tr("Track Width: "), tr(" px"), 100, item, ScatterResourceItem::TrackWidthColumn, this);
    trackLengthBox_ =
        makeSpinBox(tr("Track Length: "), tr(" Points"), 100000, item, ScatterResourceItem::TrackLengthColumn, this);

    appendDetailsWidgets({markerBox_, lineTrackBox_, scatterTrackBox_, markerTypeBox_, markerFileButton_,
                          markerSizeBox_, nameLabelBox_, positionLabelBox_, trackWidthBox_, trackLengthBox_});
}

bool ScatterResourceSettingWidget::chooseMarkerFile()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), ZPathLocal::kPicture,
                                                      tr("image files (*.bmp *.jpg *.jpeg *.png)"));
    // A cancelled dialog gives an empty name; the stored path is then kept.
    if (file.isEmpty())
        return false;
    scatterItem_->setData(ScatterResourceItem::MarkerFilePathColumn, file);
    return true;
}

void ScatterResourceSettingWidget::handleMarkerTypeActivated(int index)
{
    // A path chosen earlier is reused without asking again; the dialog opens only for the
    // customized kind with no path stored.
    const bool needsFile = index == static_cast<int>(MarkerType2D::Customize)
        && scatterItem_->data(ScatterResourceItem::MarkerFilePathColumn, Qt::DisplayRole).toString().isEmpty();
    // The box already shows the new kind when activated arrives, so a cancelled dialog has to set
    // it back from the item. A chosen file is stored before the kind, so the path is there when
    // the kind changes.
    if (needsFile && !chooseMarkerFile()) {
        // No image: the marker stays as it was.
        markerTypeBox_->setCurrentIndex(scatterItem_->data(ScatterResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt());
        return;
    }
    scatterItem_->setData(ScatterResourceItem::MarkerTypeColumn, index);
}

void ScatterResourceSettingWidget::updateUi(int column)
{
    // The live value changes with every position and shows nowhere here.
    if (column == ScatterResourceItem::ValueColumn)
        return;
    const QVariant value = scatterItem_->data(column, Qt::DisplayRole);
    switch (column) {
    case ScatterResourceItem::ShowMarkerColumn:
        markerBox_->setChecked(value.toBool());
        break;
    case ScatterResourceItem::ShowLineTrackColumn:
        lineTrackBox_->setChecked(value.toBool());
        break;
    case ScatterResourceItem::ShowScatterTrackColumn:
        scatterTrackBox_->setChecked(value.toBool());
        break;
    case ScatterResourceItem::MarkerTypeColumn:
        markerTypeBox_->setCurrentIndex(value.toInt());
        // The image button works only for the customized kind, the one that needs a file.
        markerFileButton_->setEnabled(value.toInt() == static_cast<int>(MarkerType2D::Customize));
        break;
    case ScatterResourceItem::MarkerFilePathColumn:
        markerFileButton_->setIcon(QIcon(value.toString()));
        break;
    case ScatterResourceItem::MarkerSizeColumn:
        markerSizeBox_->setValue(value.toInt());
        break;
    case ScatterResourceItem::ShowNameColumn:
        nameLabelBox_->setChecked(value.toBool());
        break;
    case ScatterResourceItem::ShowCoordinateColumn:
        positionLabelBox_->setChecked(value.toBool());
        break;
    case ScatterResourceItem::TrackWidthColumn:
        trackWidthBox_->setValue(value.toInt());
        break;
    case ScatterResourceItem::TrackLengthColumn:
        trackLengthBox_->setValue(value.toInt());
        break;
    default:
        // Columns up to ColorColumn that have no case here belong to the base class; later ones
        // are ignored.
        if (column <= ScatterResourceItem::ColorColumn)
            ChartResourceSettingWidget::updateUi(column);
        break;
    }
}
