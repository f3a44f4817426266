#pragma once

#include "products/pellaron/config/nodestatus.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>

class QToolButton;

namespace Pellaron {

// One sensor of the IMU calibration window, left to right: the sensor (its
// picture and name), the step the user is asked to take (clicking it asks
// for that step) and the calibration status (a coloured light and its
// text). Each button shows its text under a 100 x 100 picture.
class WidgetSensor : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 100;

    // The step pictures and texts come in pairs, one pair per step; the
    // panel starts at step 0, waiting for calibration.
    WidgetSensor(const QIcon& sensorIcon, const QString& sensorName, const QList<QIcon>& stepIcons,
                 const QStringList& stepTexts, QWidget* parent = nullptr);

    // Shows the step's picture and text; nothing for the step shown or a
    // step the panel does not have.
    void setCurrentStep(int step);
    int currentStep() const { return currentStep_; }
    // Shows the status's light and text; an unknown status shows neither.
    void setCurrentStatus(NodeStatus status);
    NodeStatus currentStatus() const { return currentStatus_; }

    // Widths of the sensor, step and status buttons that fit every text
    // they can show; setColumnWidths fixes the three widths (so that the
    // panels of a window line up and no button changes size with its text).
    QList<int> naturalColumnWidths() const;
    void setColumnWidths(const QList<int>& widths);

    QToolButton* sensorButton() const { return sensorButton_; }
    QToolButton* stepButton() const { return stepButton_; }
    QToolButton* statusButton() const { return statusButton_; }

signals:
    // The step button was clicked while it showed this step.
    void operationRequest(int step);

private:
    QToolButton* makeButton(bool focusable);

    QToolButton* stepButton_ = nullptr;
    int currentStep_ = -1;
    QList<QIcon> stepIcons_;
    QStringList stepTexts_;
    QToolButton* statusButton_ = nullptr;
    QToolButton* sensorButton_ = nullptr;
    NodeStatus currentStatus_ = NodeStatus(-1);
};

} // namespace Pellaron
