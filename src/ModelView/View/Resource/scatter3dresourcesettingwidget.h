#pragma once

#include "ModelView/View/Resource/chartresourcesettingwidget.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class Scatter3DResourceItem;

// The settings of a 3-D scatter resource: what is shown, the marker kind and
// size and the track. Sizes are shown in percent of the view.
class Scatter3DResourceSettingWidget : public ChartResourceSettingWidget
{
    Q_OBJECT
public:
    Scatter3DResourceSettingWidget(Scatter3DResourceItem* item, QWidget* parent);

    QCheckBox* markerBox() const { return markerBox_; }
    QCheckBox* scatterTrackBox() const { return scatterTrackBox_; }
    QComboBox* markerTypeBox() const { return markerTypeBox_; }
    QDoubleSpinBox* markerSizeBox() const { return markerSizeBox_; }
    QDoubleSpinBox* trackWidthBox() const { return trackWidthBox_; }
    QSpinBox* trackLengthBox() const { return trackLengthBox_; }

public slots:
    void updateUi(int column) override;

private:
    Scatter3DResourceItem* scatter3DItem_;
    QCheckBox* markerBox_;
    QCheckBox* scatterTrackBox_;
    QComboBox* markerTypeBox_;
    QDoubleSpinBox* markerSizeBox_;
    QDoubleSpinBox* trackWidthBox_;
    QSpinBox* trackLengthBox_;
};
