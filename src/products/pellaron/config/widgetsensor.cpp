/*
 * Builds a row of three tool buttons for a sensor, its current step and its status, and repaints
 * the last two when step or status is set. A click on the step button only emits operationRequest
 * with the current step; the panel does not advance by itself, so the receiver moves it on through
 * setCurrentStep and setCurrentStatus. Pictures and texts of the steps are cut to equal length
 * before a step is shown, which lets one range check cover both lists.
 */
#include "products/pellaron/config/widgetsensor.h"

#include "common/ziconsmanager.h"
#include "common/zlog.h"

#include <QHBoxLayout>
#include <QMap>
#include <QPair>
#include <QToolButton>

namespace Pellaron {

namespace {

// The light at the panel's picture size (the pictures are smaller, and a
// smaller picture would lift the status text above the others).
QIcon light(EIconOriginal::EIconOriginal id)
{
    const QIcon icon = ZIconsManager::schemeIcon(id);
    // There is nothing to scale in a null icon; the button then shows its text alone.
    if (icon.isNull())
        return icon;
    const QSize size(WidgetSensor::kIconSize, WidgetSensor::kIconSize);
    // pixmap() may return less than the size asked for but does not enlarge, hence the scaling.
    // The proportions are kept: for a size of 40, a 20 by 10 picture becomes 40 by 20.
    return QIcon(icon.pixmap(size).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Light and text of each status; made on first use, in the language of
// that moment, and kept for the process.
const QMap<int, QPair<QIcon, QString>>& statusLooks()
{
    static const QMap<int, QPair<QIcon, QString>> looks = {
        {kNodeStatusIdle, {light(EIconOriginal::kLightGray), WidgetSensor::tr("Wait calibration")}},
        {kNodeStatusNormal, {light(EIconOriginal::kLightGreen), WidgetSensor::tr("Calibration succeeded")}},
        {kNodeStatusError, {light(EIconOriginal::kLightRed), WidgetSensor::tr("Calibration error")}},
        {kNodeStatusBusy, {light(EIconOriginal::kLightYellow), WidgetSensor::tr("Calibrating ...")}},
    };
    return looks;
}

// The width a tool button needs for the widest of these texts.
int widestFor(QToolButton* button, const QStringList& texts)
{
    // The real button is measured, so its font, style and icon size count; its own text is put
    // back afterwards. An empty list gives 0.
    const QString shown = button->text();
    int widest = 0;
    for (const QString& text : texts) {
        button->setText(text);
        widest = qMax(widest, button->sizeHint().width());
    }
    button->setText(shown);
    return widest;
}

} // namespace

WidgetSensor::WidgetSensor(const QIcon& sensorIcon, const QString& sensorName, const QList<QIcon>& stepIcons,
                           const QStringList& stepTexts, QWidget* parent)
    : QWidget(parent)
    , stepIcons_(stepIcons)
    , stepTexts_(stepTexts)
{
    if (stepIcons_.size() != stepTexts_.size()) {
        zWarning() << "sensor" << sensorName << "has" << stepIcons_.size() << "step pictures for"
                   << stepTexts_.size() << "step texts";
        // The shorter list decides: six pictures with five texts leave steps 0 to 4.
        const int steps = qMin(stepIcons_.size(), stepTexts_.size());
        stepIcons_ = stepIcons_.mid(0, steps);
        stepTexts_ = stepTexts_.mid(0, steps);
    }

    auto* layout = new QHBoxLayout(this);
    sensorButton_ = makeButton(false);
    sensorButton_->setIcon(sensorIcon);
    sensorButton_->setText(sensorName);
    layout->addWidget(sensorButton_);

    stepButton_ = makeButton(true);
    // The step is read at the click, not when connecting, so the signal carries the step shown at
    // that moment.
    connect(stepButton_, &QToolButton::clicked, this, [this] { emit operationRequest(currentStep()); });
    layout->addWidget(stepButton_);
    // Needs both buttons made so far: the step button is painted, and the sensor button's text
    // names the panel in the warning.
    setCurrentStep(0);

    statusButton_ = makeButton(false);
    layout->addWidget(statusButton_);
    setCurrentStatus(kNodeStatusIdle);
}

QToolButton* WidgetSensor::makeButton(bool focusable)
{
    auto* button = new QToolButton(this);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    if (!focusable)
        button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QList<int> WidgetSensor::naturalColumnWidths() const
{
    QStringList statusTexts;
    for (const auto& look : statusLooks())
        statusTexts << look.second;
    // Step and status are measured over their whole range of texts, so a column sized from this
    // doesn't have to change as calibration proceeds. The order of columns must match
    // setColumnWidths.
    return {sensorButton_->sizeHint().width(), widestFor(stepButton_, stepTexts_),
            widestFor(statusButton_, statusTexts)};
}

void WidgetSensor::setColumnWidths(const QList<int>& widths)
{
    const QList<QToolButton*> buttons = {sensorButton_, stepButton_, statusButton_};
    // Stops at the shorter list: two widths fix the sensor and step columns and leave the status
    // column as it was.
    for (int column = 0; column < buttons.size() && column < widths.size(); ++column)
        buttons.at(column)->setFixedWidth(widths.at(column));
}

void WidgetSensor::setCurrentStep(int step)
{
    if (step == currentStep_)
        return;
    // With six steps, 0 to 5 pass; 6 or -1 is logged and the panel keeps its present step.
    if (step < 0 || step >= stepTexts_.size()) {
        zWarning() << "no step" << step << "on the panel of" << sensorButton_->text();
        return;
    }
    currentStep_ = step;
    stepButton_->setIcon(stepIcons_.at(step));
    stepButton_->setText(stepTexts_.at(step));
}

void WidgetSensor::setCurrentStatus(NodeStatus status)
{
    // A status without an entry gives a null icon and empty text, and is stored all the same.
    const QPair<QIcon, QString> look = statusLooks().value(status);
    currentStatus_ = status;
    statusButton_->setIcon(look.first);
    statusButton_->setText(look.second);
}

} // namespace Pellaron
