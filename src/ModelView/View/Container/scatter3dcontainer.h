#pragma once

#include "ModelView/View/Container/chartcontainer3d.h"

#include <QtDataVisualization/Q3DScatter>
#include <QtDataVisualization/QValue3DAxis>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QToolButton;
class Scatter3DContainerItem;
class ZPopupShadowWindow;

// The container of the 3-D scatter kind: positions in space as markers and
// tracks. The view's vertical axis carries the item's Z range and the depth
// axis its Y range.
class Scatter3DContainer : public ChartContainer3D
{
    Q_OBJECT
public:
    Scatter3DContainer(Scatter3DContainerItem* item, QWidget* parent);
    // Gives the series still shown back to their resources.
    ~Scatter3DContainer() override;

    // The row, then the marker and the track series.
    void handleResourceAdded(BaseResource* resource) override;
    void handleResourceRemoved(BaseResource* resource) override;
    void updateSetting(int column) override;

    QDoubleSpinBox* xMinBox() const { return xMinBox_; }
    QDoubleSpinBox* xMaxBox() const { return xMaxBox_; }
    QDoubleSpinBox* yMinBox() const { return yMinBox_; }
    QDoubleSpinBox* yMaxBox() const { return yMaxBox_; }
    QDoubleSpinBox* zMinBox() const { return zMinBox_; }
    QDoubleSpinBox* zMaxBox() const { return zMaxBox_; }
    QSpinBox* xGridBox() const { return xGridBox_; }
    QSpinBox* yGridBox() const { return yGridBox_; }
    QSpinBox* zGridBox() const { return zGridBox_; }
    QCheckBox* showMarkerBox() const { return showMarkerBox_; }
    QCheckBox* showTrackBox() const { return showTrackBox_; }
    QSpinBox* trackLengthBox() const { return trackLengthBox_; }

protected:
    void setUpGraph() override;
    void attachResources() override;
    void detachResources() override;

private:
    void attachSeries(BaseResource* resource);
    void detachSeries(BaseResource* resource);
    // The item's range of the two columns in one step.
    void applyAxisRange(QtDataVisualization::QValue3DAxis* (QtDataVisualization::Q3DScatter::*axisOf)() const,
                        int minColumn, int maxColumn);

    QDoubleSpinBox* xMinBox_;
    QDoubleSpinBox* xMaxBox_;
    QDoubleSpinBox* yMinBox_;
    QDoubleSpinBox* yMaxBox_;
    QDoubleSpinBox* zMinBox_;
    QDoubleSpinBox* zMaxBox_;
    QSpinBox* xGridBox_;
    QSpinBox* yGridBox_;
    QSpinBox* zGridBox_;
    QCheckBox* showMarkerBox_;
    QCheckBox* showTrackBox_;
    QSpinBox* trackLengthBox_;
};
