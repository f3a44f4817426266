#pragma once

#include "ModelView/View/Resource/chartresourcesettingwidget.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QToolButton;
class ScatterResourceItem;

// The settings of a 2-D scatter resource: what is shown, the marker (kind,
// image, size), the point labels and the track.
class ScatterResourceSettingWidget : public ChartResourceSettingWidget
{
    Q_OBJECT
public:
    ScatterResourceSettingWidget(ScatterResourceItem* item, QWidget* parent);

    QCheckBox* markerBox() const { return markerBox_; }
    QCheckBox* lineTrackBox() const { return lineTrackBox_; }
    QCheckBox* scatterTrackBox() const { return scatterTrackBox_; }
    QComboBox* markerTypeBox() const { return markerTypeBox_; }
    QToolButton* markerFileButton() const { return markerFileButton_; }
    QSpinBox* markerSizeBox() const { return markerSizeBox_; }
    QCheckBox* nameLabelBox() const { return nameLabelBox_; }
    QCheckBox* positionLabelBox() const { return positionLabelBox_; }
    QSpinBox* trackWidthBox() const { return trackWidthBox_; }
    QSpinBox* trackLengthBox() const { return trackLengthBox_; }

public slots:
    void updateUi(int column) override;

private:
    // Asks for a marker image; a chosen file is written into column 11.
    // Returns whether a file was chosen.
    bool chooseMarkerFile();
    void handleMarkerTypeActivated(int index);

    ScatterResourceItem* scatterItem_;
    QCheckBox* markerBox_;
    QCheckBox* lineTrackBox_;
    QCheckBox* scatterTrackBox_;
    QComboBox* markerTypeBox_;
    QToolButton* markerFileButton_;
    QSpinBox* markerSizeBox_;
    QCheckBox* nameLabelBox_;
    QCheckBox* positionLabelBox_;
    QSpinBox* trackWidthBox_;
    QSpinBox* trackLengthBox_;
};
