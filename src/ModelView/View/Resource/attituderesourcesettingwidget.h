#pragma once

#include "ModelView/View/Resource/chartresourcesettingwidget.h"

class AttitudeResourceItem;

// The settings row of an attitude model: the common controls only.
class AttitudeResourceSettingWidget : public ChartResourceSettingWidget
{
    Q_OBJECT
public:
    AttitudeResourceSettingWidget(AttitudeResourceItem* item, QWidget* parent);

public slots:
    void updateUi(int column) override;
};
