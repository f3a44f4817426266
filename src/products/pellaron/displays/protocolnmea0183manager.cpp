/*
 * Builds the GPGGA, GPGSA and GPRMC decoders once, each with the names of its fields, and switches
 * them for reading as a group. createInstance() is the way in, as the constructor is private; it
 * keeps the manager in the static pointer me, which the destructor resets.
 */
#include "products/pellaron/displays/protocolnmea0183manager.h"

#include "products/pellaron/displays/protocolnmea0183base.h"

namespace Pellaron {

namespace {

QStringList gpgsaNames()
{
    // Yields 3 + 12 + 3 = 18 names: PRN0 to PRN11 take indices 3 to 14, which puts PDOP at 15.
    QStringList names{QStringLiteral("MessageType"), QStringLiteral("LocationMode"), QStringLiteral("LocationType")};
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("PRN%1").arg(i);
    names << QStringLiteral("PDOP") << QStringLiteral("HDOP") << QStringLiteral("VDOP");
    return names;
}

} // namespace

ProtocolNmea0183Manager* ProtocolNmea0183Manager::me = nullptr;

// A name's position is the index of its part in the split sentence, so HDOP at 8 names the ninth
// part; inserting or dropping a name shifts all that follow.
const QStringList ProtocolNmea0183Manager::kGpggaNames = {
    QStringLiteral("MessageType"),         QStringLiteral("UTC"),       QStringLiteral("Latitude"),
    QStringLiteral("LatitudeIndicator"),   QStringLiteral("Longitude"), QStringLiteral("LongitudeIndicator"),
    QStringLiteral("GPSQualityIndicator"), QStringLiteral("ViewableSatellites"), QStringLiteral("HDOP"),
    QStringLiteral("Altitude"),            QStringLiteral("AltitudeUnit"), QStringLiteral("GEOID"),
    QStringLiteral("GEOIDUnit"),           QStringLiteral("RTCMSC"),    QStringLiteral("DRSID")};

const QStringList ProtocolNmea0183Manager::kGpgsaNames = gpgsaNames();

const QStringList ProtocolNmea0183Manager::kGprmcNames = {
    QStringLiteral("MessageType"),       QStringLiteral("UTC"),
    QStringLiteral("NavigationStatus"),  QStringLiteral("Latitude"),
    QStringLiteral("LatitudeIndicator"), QStringLiteral("Longitude"),
    QStringLiteral("LongitudeIndicator"), QStringLiteral("SpeedOverGround"),
    QStringLiteral(" TrackAngle"),       QStringLiteral("DateOfFix"),
    QStringLiteral("MagneticVariation"), QStringLiteral("MagneticVariation E/W"),
    QStringLiteral("ModeIndicator")};

ProtocolNmea0183Manager::ProtocolNmea0183Manager(QObject* parent)
    : QObject(parent)
{
    // The order here is the order of protocols() and of registration. As children, the decoders
    // are deleted with the manager.
    protocols_ << new ProtocolNmea0183Base("GPGGA", kGpggaNames, this)
               << new ProtocolNmea0183Base("GPGSA", kGpgsaNames, this)
               << new ProtocolNmea0183Base("GPRMC", kGprmcNames, this);
}

ProtocolNmea0183Manager::~ProtocolNmea0183Manager()
{
    if (me == this)
        me = nullptr;
}

QList<ProtocolBase*> ProtocolNmea0183Manager::createInstance(QObject* parent)
{
    // The parent counts only when the manager is made; later calls ignore it and return the same
    // decoders.
    if (!me)
        me = new ProtocolNmea0183Manager(parent);
    return me->protocols_;
}

void ProtocolNmea0183Manager::setIsUsingForRead(bool on)
{
    for (ProtocolBase* protocol : qAsConst(protocols_))
        protocol->setIsUsingForRead(on);
}

} // namespace Pellaron
