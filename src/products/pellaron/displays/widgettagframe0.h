#pragma once

#include "ModelView/View/Resource/datawidgetbase.h"
#include "products/pellaron/displays/framewindowfactory.h"
#include "products/pellaron/displays/headlabels.h"
#include "products/pellaron/displays/navigationrows.h"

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
    const NavigationRows& navigationRows() const { return rows_; }
    WidgetArray* disArray() const { return disArray_; }

private:
    PlainTextEditWithFile* rawPane_;
    ZLabel* idLabel_;
    ZLabel* plrLabel_ = nullptr; // only with the diagnostics feature
    NavigationRows rows_;        // pos, eop, vel, angle, g, a, q
    WidgetArray* disArray_;
    HeadLabels head_; // localTime, systemTime, voltage
    DataResourceItem* item_;
};

using WidgetTagFrame0Factory = FrameWindowFactory<WidgetTagFrame0>;

} // namespace Pellaron
