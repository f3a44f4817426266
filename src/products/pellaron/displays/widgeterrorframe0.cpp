/*
 * Shows the newest queued error report in a two-column table and drives a red or green alert icon.
 * Each refresh turns the icon red and restarts a countdown, then drains the queue; when the
 * countdown ends without another refresh, the icon turns green and the values are blanked. Lights
 * and mark labels are filled by position, so the order in which they are created decides which bit
 * or mark each one shows.
 */
#include "products/pellaron/displays/widgeterrorframe0.h"

#include "common/widgets/widgetindicator.h"
#include "common/ziconsmanager.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace Pellaron {

WidgetErrorFrame0::WidgetErrorFrame0(QWidget* parent)
    : ZPopupShadowWindow(parent)
    , timer_(new QTimer(this))
    , roleLabel_(new QLabel(this))
    , idLabel_(new QLabel(this))
    , systemTimeLabel_(new QLabel(this))
{
    setWindowIcon(ZIconsManager::schemeIcon(EIconOriginal::kLightGreen));
    setWindowTitle(tr("Error Info"));
    // Takes its icon and text from the window, so both must be set before this.
    actionVisible_ = new QAction(windowIcon(), windowTitle(), this);
    actionVisible_->setToolTip(windowTitle());
    connect(actionVisible_, &QAction::triggered, this, [this] { popup(); });
    timer_->setInterval(kAlertMs);
    // Green no earlier than its time: a coarse timer may fire 5 % early.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &WidgetErrorFrame0::handleTimeout);

    contentLayout()->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    contentLayout()->addLayout(grid);
    int row = 0;
    const auto addRow = [&](const QString& name, QWidget* value) {
        grid->addWidget(new QLabel(name, this), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    addRow(tr("role"), roleLabel_);
    addRow(tr("id"), idLabel_);
    addRow(tr("systemTime(ms)"), systemTimeLabel_);
    // The position in this list is the bit number: "restart" is at index 3 and lights up for mask
    // 8.
    const QStringList bitNames = {tr("nodeRepeat"),      tr("lpsSettingFrameError"), tr("anchorCoordinateError"),
                                  tr("restart"),         tr("hardFault"),            tr("uwbTxError"),
                                  tr("posAbnormalZero"), tr("dtLengthOverflow")};
    for (const QString& name : bitNames) {
        auto* light = new WidgetIndicator(this);
        lights_.append(light);
        addRow(name, light);
    }
    const QStringList markNames = {tr("errorTypeMark0"), tr("errorTypeMark1"), tr("errorTypeMark2")};
    for (const QString& name : markNames) {
        auto* mark = new QLabel(this);
        markLabels_.append(mark);
        addRow(name, mark);
    }
}

void WidgetErrorFrame0::updateData()
{
    setAlerting(true);
    // Starting a running timer begins its interval anew: after refreshes at 0 and 1000 ms it fires
    // at 2500 ms.
    timer_->start();
    const QList<QSharedPointer<ProtocolErrorFrame0::Data>> records =
        ProtocolErrorFrame0::me ? ProtocolErrorFrame0::me->takeAllDatas()
                                : QList<QSharedPointer<ProtocolErrorFrame0::Data>>();
    // Logged before the check below, so reports that are never displayed still reach the log.
    ProtocolErrorFrame0::logErrors(records);
    // With nothing to show, the table keeps its earlier values until the timeout.
    if (records.isEmpty() || !records.last())
        return;
    const ProtocolErrorFrame0::Data& newest = *records.last();
    // Through quint8 the role cannot be negative, so the upper bound is the only check the lookup
    // needs; a role beyond the list gives an empty text.
    const int role = quint8(newest.role);
    roleLabel_->setText(role < kRoleStrings.size() ? QObject::tr(kRoleStrings.at(role).toUtf8().constData())
                                                   : QString());
    idLabel_->setNum(int(newest.id));
    systemTimeLabel_->setText(QString::number(newest.systemTime.value()));
    for (int bit = 0; bit < lights_.size(); ++bit)
        lights_.at(bit)->setActivated(newest.errorBits & (1u << bit));
    for (int i = 0; i < markLabels_.size(); ++i)
        markLabels_.at(i)->setNum(int(newest.errorTypeMark[i]));
}

void WidgetErrorFrame0::setAlerting(bool alerting)
{
    // Repeated refreshes arrive here already red; returning early spares setting the same icon
    // again.
    if (alerting == alerting_)
        return;
    alerting_ = alerting;
    actionVisible_->setIcon(ZIconsManager::schemeIcon(alerting ? EIconOriginal::kLightRed : EIconOriginal::kLightGreen));
}

void WidgetErrorFrame0::handleTimeout()
{
    // The timer is not single-shot and would otherwise fire again every interval.
    timer_->stop();
    setAlerting(false);
    roleLabel_->clear();
    idLabel_->clear();
    systemTimeLabel_->clear();
    for (QLabel* mark : qAsConst(markLabels_))
        mark->clear();
    for (WidgetIndicator* light : qAsConst(lights_))
        light->setActivated(false);
}

} // namespace Pellaron
