/*
 * Shows tag frame 0: each refresh takes the queued records, appends them all to the raw pane and
 * fills the value labels from the last one. A clear of the data takes precedence over new records
 * and ends the pass. The loss rate label exists only if diagnostics were enabled when the window
 * was built, so each use of it checks for null.
 */
#include "products/pellaron/displays/widgettagframe0.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/takerecords.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellaron {

WidgetTagFrame0::WidgetTagFrame0(DataResourceItem* item, QWidget* parent)
    : DataWidgetBase(parent)
    , rawPane_(new PlainTextEditWithFile(this))
    , idLabel_(new ZLabel(QStringLiteral("id:"), this, kValueWidth))
    , disArray_(generateDisArray(this))
    , item_(item)
{
    if (ProtocolTagFrame0::me && ProtocolTagFrame0::me->isDiagnosticsEnabled())
        plrLabel_ = generateNameLabel(Name::packetLossRate, this);
    rows_.create(this);
    head_.create(this);
    rawPane_->setAccessibleName(tr("Raw frames"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rawPane_);
    auto* row = new QHBoxLayout;
    row->addWidget(idLabel_);
    if (plrLabel_)
        row->addWidget(plrLabel_);
    head_.addTo(row);
    layout->addLayout(row);
    rows_.addTo(layout, disArray_);
}

DataWidgetBase* WidgetTagFrame0::createWindow(DataResourceItem* item, QWidget* parent)
{
    return new WidgetTagFrame0(item, parent);
}

void WidgetTagFrame0::updateData()
{
    // Taken before the cleared mark is looked at, so that a clear also drops the records still
    // waiting in the queue.
    const QList<QSharedPointer<ProtocolTagFrame0::Data>> records = takeRecordsOf<ProtocolTagFrame0>();
    bool cleared = false;
    if (item_) {
        cleared = item_->isDataCleared();
        // Resetting the mark makes one clear empty the window once; left set, it would discard the
        // records of each later pass too.
        item_->setDataCleared(false);
    }
    if (cleared) {
        rawPane_->clear();
        if (plrLabel_)
            clearLabel(plrLabel_);
        head_.clear();
        rows_.clear();
        clearArray(disArray_);
        return;
    }
    // Tested after the clear, which must take effect even when no record has arrived.
    if (records.isEmpty())
        return;

    QString text;
    text.reserve(records.size() * (24 + 3 * ProtocolTagFrame0::kFrameSize));
    for (const QSharedPointer<ProtocolTagFrame0::Data>& record : records) {
        // fromRawData() copies nothing; the shared pointer in the list keeps the frame's bytes
        // alive during the call.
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
    rows_.show(frame);
    // Bounded by the label count as well as the eight distances; a raw value of 1500 is shown as
    // 1.5.
    for (int i = 0; i < disArray_->count() && i < 8; ++i)
        disArray_->setValue(i, float(frame.dis[i].value()) / 1000.0f);
}

} // namespace Pellaron
