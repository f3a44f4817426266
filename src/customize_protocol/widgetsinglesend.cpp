/*
 * Writes one stored snapshot to the serial port, then passes the same bytes to the protocol for
 * display; without the protocol, the bytes still go out.
 */
#include "customize_protocol/widgetsinglesend.h"

#include "common/zalgo.h"
#include "common/zlog.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetgeneralprotocol.h"

namespace CustomizeProtocol {

WidgetSingleSend::WidgetSingleSend(GeneralProtocol* protocol, ZSerialPort* port, const SnapshotData& data,
                                   QWidget* parent)
    : ::WidgetSingleSend(port, data, snapshotsGroup(protocol->name()), parent)
    , protocol_(protocol)
{
    // A snapshot is stored as soon as it exists.
    updateSettings();
}

QString WidgetSingleSend::snapshotsGroup(const QString& protocolName)
{
    // The list and its panels share this key, so another spelling would miss the snapshots already
    // stored.
    return protocolName + QStringLiteral("/Snapshoots");
}

void WidgetSingleSend::send()
{
    const QString text = content();
    const QByteArray bytes = isHex() ? ZAlgo::StringToHex(text) : text.toLocal8Bit();
    if (!isPortOpen()) {
        // Stopping first keeps a timed send from logging the same warning at each tick.
        stopTimedSend();
        zWarning().noquote() << WidgetGeneralProtocol::notSentText(protocol_ ? protocol_->name() : QString(), name());
        return;
    }
    port()->write(bytes);
    if (protocol_)
        protocol_->updateGuiForWrite(bytes);
}

} // namespace CustomizeProtocol
