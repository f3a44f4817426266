#pragma once

#include "ModelView/View/Resource/chartresourcesettingwidget.h"

class LineResourceItem;
class QLabel;
class QSpinBox;

// The settings row of a line: adds the live value to the row and the line
// width to the pop-up.
class LineResourceSettingWidget : public ChartResourceSettingWidget
{
    Q_OBJECT
public:
    LineResourceSettingWidget(LineResourceItem* item, QWidget* parent);

    QLabel* valueLabel() const { return valueLabel_; }
    QSpinBox* widthBox() const { return widthBox_; }

public slots:
    void updateUi(int column) override;

private:
    LineResourceItem* lineItem_;
    QLabel* valueLabel_;
    QSpinBox* widthBox_;
};
