#pragma once

#include "common/widgets/zpopupshadowwindow.h"

#include <QVector>

class QAction;
class QLabel;
class QTimer;
class WidgetIndicator;

namespace Pellaron {

// "Error Info": the pop-up table of the newest error report of the UWB
// nodes (role, id, system time, the eight error bits as lights, the three
// error type marks), and its alert action: red while reports arrive, green
// again, with the table emptied, 1500 ms after the last refresh with
// reports. Every report is logged as a warning.
class WidgetErrorFrame0 : public ZPopupShadowWindow
{
    Q_OBJECT
public:
    static constexpr int kAlertMs = 1500;

    explicit WidgetErrorFrame0(QWidget* parent = nullptr);

    // One refresh: the action turns red (the alert restarts), every queued
    // report is logged, the newest is shown.
    void updateData();

    QAction* actionVisible() const { return actionVisible_; }
    QTimer* timer() const { return timer_; }
    QLabel* roleLabel() const { return roleLabel_; }
    QLabel* idLabel() const { return idLabel_; }
    QLabel* systemTimeLabel() const { return systemTimeLabel_; }
    const QVector<WidgetIndicator*>& lights() const { return lights_; }
    const QVector<QLabel*>& markLabels() const { return markLabels_; }
    // Whether the action shows the red light.
    bool isAlerting() const { return alerting_; }

private:
    void setAlerting(bool alerting);
    void handleTimeout();

    QTimer* timer_;
    QLabel* roleLabel_;
    QLabel* idLabel_;
    QLabel* systemTimeLabel_;
    QVector<WidgetIndicator*> lights_;
    QVector<QLabel*> markLabels_;
    QAction* actionVisible_;
    bool alerting_ = false;
};

} // namespace Pellaron
