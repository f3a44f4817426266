#pragma once

#include "ModelView/View/Container/chartcontainer2d.h"

class LineContainerItem;
class QDoubleSpinBox;
class QSpinBox;
class QToolButton;
class ZPopupShadowWindow;

// The container of the Line kind: X spans the points kept per line, the Y
// range and grid counts come from the item. A rubber-band zoom into the
// kept points shows the stretch chosen; one that reaches below 0 or beyond
// the kept points sets how many are kept. The Y range is written back into
// the item.
class LineContainer : public ChartContainer2D
{
    Q_OBJECT
public:
    LineContainer(LineContainerItem* item, QWidget* parent);

    // Columns 0 to 3 as the chart base; 4 "Points", 5 "YMin", 6 "YMax",
    // 7 "XGrids", 8 "YGrids".
    void updateSetting(int column) override;

    QDoubleSpinBox* xMaxBox() const { return xMaxBox_; }
    QDoubleSpinBox* yMinBox() const { return yMinBox_; }
    QDoubleSpinBox* yMaxBox() const { return yMaxBox_; }
    QSpinBox* xGridBox() const { return xGridBox_; }
    QSpinBox* yGridBox() const { return yGridBox_; }

private:
    void handleXRangeChanged(qreal min, qreal max);

    QDoubleSpinBox* xMaxBox_;
    QDoubleSpinBox* yMinBox_;
    QDoubleSpinBox* yMaxBox_;
    QSpinBox* xGridBox_;
    QSpinBox* yGridBox_;
};
