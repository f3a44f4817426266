#pragma once

#include "ModelView/View/Resource/chartresourcesettingwidget.h"

#include <QElapsedTimer>

class LineResourceItem;
class QLabel;
class QSpinBox;

// The settings row of a line: adds the live value to the row and the line
// width to the pop-up.
//
// The value label is repainted at most at the rate of the view and only
// when its text changes. While the line is drawn, its value is shown by
// the same refresh that draws the line (showValue from the line's
// hand-over), so that the row and the chart are repainted together. While
// it is not (the line unchecked, or a row without a chart), the label
// follows the item itself, showing a new value at most every
// kValueIntervalMs (the latest one then, the rows of all lines together):
// a line written hundreds of times a second would otherwise repaint its row
// for every value.
class LineResourceSettingWidget : public ChartResourceSettingWidget
{
    Q_OBJECT
public:
    LineResourceSettingWidget(LineResourceItem* item, QWidget* parent);

    QLabel* valueLabel() const { return valueLabel_; }
    QSpinBox* widthBox() const { return widthBox_; }

    static constexpr int kValueIntervalMs = 33;

    // Whether a refresh of the line shows the value (showValue); false at
    // construction. Turning it off shows the current value at once.
    void setValueFollowsRefresh(bool follows);
    // Shows the item's last value (GUI thread).
    void showValue();

public slots:
    void updateUi(int column) override;

private:
    friend class LineValueLabels;

    LineResourceItem* lineItem_;
    QLabel* valueLabel_;
    QSpinBox* widthBox_;
    QElapsedTimer valueShown_;
    bool valuePending_ = false;
    bool valueFollowsRefresh_ = false;
};
