#include "products/pellaron/displays/widgettagframe0.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/widgetvector3d.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellaron {

WidgetTagFrame0::WidgetTagFrame0(DataResourceItem* item, QWidget* parent)
    : DataWidgetBase(parent)
    , rawPane_(new PlainTextEditWithFile(this))
    , idLabel_(new ZLabel(QStringLiteral("id:"), this, kValueWidth))
    , posWidget_(generatePosWidget(this))
    , velWidget_(generateVelWidget(this))
    , disArray_(generateDisArray(this))
    , gyroWidget_(generateImuGyroWidget(this))
    , accWidget_(generateImuAccWidget(this))
    , angleWidget_(generateAngleWidget(this))
    , quaternionArray_(generateQuaternionArray(this))
    , eopWidget_(generateEopWidget(this))
    , item_(item)
{
    if (ProtocolTagFrame0::me && ProtocolTagFrame0::me->isDiagnosticsEnabled())
        plrLabel_ = generateNameLabel(Name::packetLossRate, this);
    head_.create(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rawPane_);
    auto* row = new QHBoxLayout;
    row->addWidget(idLabel_);
    if (plrLabel_)
        row->addWidget(plrLabel_);
    head_.addTo(row);
    layout->addLayout(row);
    for (QWidget* widget :
         {static_cast<QWidget*>(posWidget_), static_cast<QWidget*>(eopWidget_), static_cast<QWidget*>(velWidget_),
          static_cast<QWidget*>(disArray_), static_cast<QWidget*>(angleWidget_), static_cast<QWidget*>(gyroWidget_),
          static_cast<QWidget*>(accWidget_), static_cast<QWidget*>(quaternionArray_)})
        layout->addWidget(widget);
}

DataWidgetBase* WidgetTagFrame0::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetTagFrame0(item, parent);
}

void WidgetTagFrame0::updateData()
{
    const QList<QSharedPointer<ProtocolTagFrame0::Data>> records =
        ProtocolTagFrame0::me ? ProtocolTagFrame0::me->takeAllDatas()
                              : QList<QSharedPointer<ProtocolTagFrame0::Data>>();
    bool cleared = false;
    if (item_) {
        cleared = item_->isDataCleared();
        item_->setDataCleared(false);
    }
    if (cleared) {
        rawPane_->clear();
        if (plrLabel_)
            clearLabel(plrLabel_);
        head_.clear();
        for (WidgetVector3D* row : {posWidget_, eopWidget_, velWidget_, angleWidget_, gyroWidget_, accWidget_})
            row->clear();
        clearArray(disArray_);
        clearArray(quaternionArray_);
        return;
    }
    if (records.isEmpty())
        return;

    QString text;
    text.reserve(records.size() * (24 + 3 * ProtocolTagFrame0::kFrameSize));
    for (const QSharedPointer<ProtocolTagFrame0::Data>& record : records) {
        appendRawRecord(text, timeOfDayText(record->systemTime, QLatin1Char(':')),
                        QByteArray::fromRawData(reinterpret_cast<const char*>(&record->frame),
                                                ProtocolTagFrame0::kFrameSize));
    }
    rawPane_->appendPlainText(text);

    const ProtocolTagFrame0::Frame_t& frame = records.last()->frame;
    setLabelNumber(idLabel_, int(frame.id));
    if (plrLabel_)
        setLabelNumber(plrLabel_, float(frame.plr.value()) / 600.0f);
    head_.show(frame.localTime.value(), frame.systemTime.value(), frame.voltage.value());
    setPosition(posWidget_, frame.pos);
    setVelocity(velWidget_, frame.vel);
    for (int i = 0; i < disArray_->count() && i < 8; ++i)
        disArray_->setValue(i, float(frame.dis[i].value()) / 1000.0f);
    setFloatVector(gyroWidget_, frame.gyro);
    setFloatVector(accWidget_, frame.acc);
    setAngle(angleWidget_, frame.angle);
    setQuaternion(quaternionArray_, frame.q);
    setEop(eopWidget_, frame.eop);
}

} // namespace Pellaron
