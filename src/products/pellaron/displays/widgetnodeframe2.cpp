#include "products/pellaron/displays/widgetnodeframe2.h"

#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/widgetvector3d.h"

#include <QHBoxLayout>

namespace Pellaron {

const QSize WidgetNodeFrame2::kNodeSize(300, 120);

WidgetNodeFrame2::WidgetNodeFrame2(const QSize& nodeSize, DataResourceItem* item, QWidget* parent)
    : WidgetNodeFrameBase(nodeSize, protocolNameOf(ProtocolNodeFrame2::me, kProtocolNodeFrame2), item, parent)
    , posWidget_(generatePosWidget(this))
    , velWidget_(generateVelWidget(this))
    , gyroWidget_(generateImuGyroWidget(this))
    , accWidget_(generateImuAccWidget(this))
    , angleWidget_(generateAngleWidget(this))
    , quaternionArray_(generateQuaternionArray(this))
    , eopWidget_(generateEopWidget(this))
{
    if (ProtocolNodeFrame2::me && ProtocolNodeFrame2::me->isDiagnosticsEnabled())
        plrLabel_ = generateNameLabel(Name::packetLossRate, this);
    head_.create(this);
    auto* row = new QHBoxLayout;
    if (plrLabel_)
        row->addWidget(plrLabel_);
    head_.addTo(row);
    leftLayout_->addLayout(row);
    for (QWidget* widget : {static_cast<QWidget*>(posWidget_), static_cast<QWidget*>(eopWidget_),
                            static_cast<QWidget*>(velWidget_), static_cast<QWidget*>(angleWidget_),
                            static_cast<QWidget*>(gyroWidget_), static_cast<QWidget*>(accWidget_),
                            static_cast<QWidget*>(quaternionArray_)})
        leftLayout_->addWidget(widget);
}

DataWidgetBase* WidgetNodeFrame2::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetNodeFrame2(kNodeSize, item, parent);
}

QList<WidgetNodeFrame2::Record> WidgetNodeFrame2::takeAllDatas()
{
    return ProtocolNodeFrame2::me ? ProtocolNodeFrame2::me->takeAllDatas() : QList<Record>();
}

void WidgetNodeFrame2::clearLabelData()
{
    if (plrLabel_)
        clearLabel(plrLabel_);
    head_.clear();
    for (WidgetVector3D* row : {posWidget_, velWidget_, gyroWidget_, accWidget_, angleWidget_, eopWidget_})
        row->clear();
    clearArray(quaternionArray_);
}

void WidgetNodeFrame2::updateLabelData(const ProtocolNodeFrame2::Data& record)
{
    const ProtocolNodeFrame2::Frame_t& frame = record.frame;
    if (plrLabel_)
        setLabelNumber(plrLabel_, float(frame.plr.value()) / 600.0f);
    head_.show(frame.localTime.value(), frame.systemTime.value(), frame.voltage.value());
    setPosition(posWidget_, frame.pos);
    setEop(eopWidget_, frame.eop);
    setVelocity(velWidget_, frame.vel);
    setAngle(angleWidget_, frame.angle);
    setFloatVector(gyroWidget_, frame.gyro);
    setFloatVector(accWidget_, frame.acc);
    setQuaternion(quaternionArray_, frame.q);
}

} // namespace Pellaron
