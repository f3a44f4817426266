#pragma once

#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/protocols/dataqueue.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QStringList>

class BaseResourceItem;

namespace Pellaron {

// Decoder of one NMEA-0183 sentence type ("Pellaron_NMEA0183_" + the
// sentence id, e.g. Pellaron_NMEA0183_GPGGA): the frame is "$<id>," up to
// the next "\r\n", checked by the XOR of the bytes after the "$" against the
// two hexadecimal digits after the "*". Each accepted sentence becomes one
// record, its parts between "$" and "*" split at every "," (part 0 the
// sentence id), queued for the window (WidgetNmea0183Base) of its Data
// resource "data". It publishes nothing else and does not export.
class ProtocolNmea0183Base : public ProtocolBase
{
    Q_OBJECT
public:
    using Record = QSharedPointer<QStringList>;

    // sentenceId: five letters (GPGGA ...); fieldNames: one name per part,
    // the sentence id's first.
    ProtocolNmea0183Base(const QByteArray& sentenceId, const QStringList& fieldNames, QObject* parent);

    // The two characters before "\r\n" read as a hexadecimal number (either
    // case) equal the XOR of the bytes from the one after "$" to the one
    // before the "*"'s place; a frame of fewer than 6 bytes or without two
    // hexadecimal digits there fails.
    bool verify(const char* data) override;
    void generateStaticResource() override;
    void handleData(const QByteArray& frame) override;

    // The parts of a sentence (the frame with "$", "*", the digits and
    // "\r\n" taken off), each as Latin-1 text up to a NUL byte.
    static QStringList splitSentence(const QByteArray& frame);
    // Whether the frame's check digits match its XOR (see verify).
    static bool checkSentence(const char* data, int length);

    // Every queued record, oldest first; the window's refresh takes them.
    QList<Record> takeAllDatas() { return dataQueue_.takeAll(); }
    const QStringList& fieldNames() const { return fieldNames_; }
    BaseResourceItem* dataItem() const { return dataItem_; }

    static const QString kNamePrefix; // "Pellaron_NMEA0183_"
    // Lets go of the frame pipeline before any member goes.
    ~ProtocolNmea0183Base() override;

private:
    DataQueue<QStringList> dataQueue_;
    const QStringList fieldNames_;
    BaseResourceItem* dataItem_ = nullptr; // owned by the model
};

} // namespace Pellaron
