#pragma once

#include "ModelView/View/Resource/chartresourcesettingwidget.h"

#include <QElapsedTimer>

class LineResourceItem;
class QLabel;
class QSpinBox;

// The settings row of a line: adds the live value to the row and the line
// width to the pop-up. The value label follows the line's value, but shows
// a new one at most every kValueIntervalMs (the latest one then, the rows of
// all lines together): a line written hundreds of times a second would
// otherwise repaint its row, and what lies beneath it, for every value.
class LineResourceSettingWidget : public ChartResourceSettingWidget
{
    Q_OBJECT
public:
    LineResourceSettingWidget(LineResourceItem* item, QWidget* parent);

    QLabel* valueLabel() const { return valueLabel_; }
    QSpinBox* widthBox() const { return widthBox_; }

    static constexpr int kValueIntervalMs = 33;

public slots:
    void updateUi(int column) override;

private:
    friend class LineValueLabels;
    void showValue();

    LineResourceItem* lineItem_;
    QLabel* valueLabel_;
    QSpinBox* widthBox_;
    QElapsedTimer valueShown_;
    bool valuePending_ = false;
};
