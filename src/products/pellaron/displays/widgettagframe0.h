#pragma once

#include "ModelView/View/Resource/datawidgetbase.h"
#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"

class DataResourceItem;
class PlainTextEditWithFile;
class ZLabel;

namespace Pellaron {

class WidgetArray;
class WidgetVector3D;

// The window of tag frame 0: the raw frames, and the newest frame's tag id,
// plr (with the diagnostics feature), times and voltage, position, eop,
// velocity, eight distances, angles, gyroscope, accelerometer and
// quaternion. Pulled by the data refresh. GUI thread only.
class WidgetTagFrame0 : public DataWidgetBase
{
    Q_OBJECT
public:
    WidgetTagFrame0(DataResourceItem* item, QWidget* parent);
    static DataWidgetBase* createWindow(DataResourceItem* item, QWidget* parent);

    // Takes every queued record. Cleared since the last pass: empties every
    // value but the id and drops the records; otherwise appends each
    // record's system time and frame in hex to the raw pane (one append)
    // and shows the newest.
    void updateData() override;

    PlainTextEditWithFile* rawPane() const { return rawPane_; }
    ZLabel* idLabel() const { return idLabel_; }
    ZLabel* plrLabel() const { return plrLabel_; }
    const HeadLabels& headLabels() const { return head_; }
    WidgetVector3D* posWidget() const { return posWidget_; }
    WidgetVector3D* velWidget() const { return velWidget_; }
    WidgetArray* disArray() const { return disArray_; }
    WidgetVector3D* gyroWidget() const { return gyroWidget_; }
    WidgetVector3D* accWidget() const { return accWidget_; }
    WidgetVector3D* angleWidget() const { return angleWidget_; }
    WidgetArray* quaternionArray() const { return quaternionArray_; }
    WidgetVector3D* eopWidget() const { return eopWidget_; }

private:
    PlainTextEditWithFile* rawPane_;
    ZLabel* idLabel_;
    ZLabel* plrLabel_ = nullptr; // only with the diagnostics feature
    WidgetVector3D* posWidget_;
    WidgetVector3D* velWidget_;
    WidgetArray* disArray_;
    WidgetVector3D* gyroWidget_;
    WidgetVector3D* accWidget_;
    WidgetVector3D* angleWidget_;
    WidgetArray* quaternionArray_;
    HeadLabels head_; // localTime, systemTime, voltage
    WidgetVector3D* eopWidget_;
    DataResourceItem* item_;
};

using WidgetTagFrame0Factory = FrameWindowFactory<WidgetTagFrame0>;

} // namespace Pellaron
