#pragma once

#include <QList>
#include <QObject>

class ProtocolBase;

namespace Pellaron {

class ProtocolNmea0183Base;

// The three NMEA-0183 sentence decoders a node streaming "NMEA0183" needs:
// GPGGA, GPGSA and GPRMC, in this order, children of the manager. One
// manager per process, made by the protocol switch on the GUI thread.
class ProtocolNmea0183Manager : public QObject
{
    Q_OBJECT
public:
    // Makes the manager and its decoders on the first call; every call
    // returns the decoders.
    static QList<ProtocolBase*> createInstance(QObject* parent);
    static ProtocolNmea0183Manager* me;

    ~ProtocolNmea0183Manager() override;

    // Registers (on) or unregisters every decoder for reading, in order.
    void setIsUsingForRead(bool on);
    const QList<ProtocolBase*>& protocols() const { return protocols_; }

    // The field names of each sentence type, one per part.
    static const QStringList kGpggaNames;
    static const QStringList kGpgsaNames;
    static const QStringList kGprmcNames;

private:
    explicit ProtocolNmea0183Manager(QObject* parent);

    QList<ProtocolBase*> protocols_;
};

} // namespace Pellaron
