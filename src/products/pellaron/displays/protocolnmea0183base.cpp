/*
 * Checks NMEA-0183 sentences by their XOR digits, cuts them at the commas and queues the parts as
 * records until the window takes them. handleData() does not look at the check digits itself; it
 * relies on verify() having accepted the frame.
 */
#include "products/pellaron/displays/protocolnmea0183base.h"

#include "ModelView/Model/Resource/baseresourceitem.h"
#include "common/zalgo.h"
#include "products/pellaron/displays/widgetnmea0183basefactory.h"
#include "products/pellaron/protocols/uwbframe.h"

namespace Pellaron {

const QString ProtocolNmea0183Base::kNamePrefix = QStringLiteral("Pellaron_NMEA0183_");

namespace {

// The value of a hexadecimal digit, or -1.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "$", "*", the two digits and "\r\n".
constexpr int kFramingSize = 6;

} // namespace

ProtocolNmea0183Base::ProtocolNmea0183Base(const QByteArray& sentenceId, const QStringList& fieldNames,
                                           QObject* parent)
    : ProtocolBase(kNamePrefix + QString::fromLatin1(sentenceId), parent)
    , dataQueue_(name_)
    , fieldNames_(fieldNames)
{
    // Sentences vary in length, so header and tail bound a frame instead of a byte count.
    isFixedLength_ = false;
    length_ = 0;
    minLength_ = 0;
    // The comma belongs to the header so that a longer id with the same beginning does not match.
    header_ = QByteArray("$") + sentenceId + ',';
    tail_ = QByteArray("\r\n");
}

ProtocolNmea0183Base::~ProtocolNmea0183Base()
{
    withdrawFromReading();
}

bool ProtocolNmea0183Base::checkSentence(const char* data, int length)
{
    if (!data || length < kFramingSize)
        return false;
    const int high = hexDigit(data[length - 4]);
    const int low = hexDigit(data[length - 3]);
    if (high < 0 || low < 0)
        return false;
    // In "$AB*03\r\n", 8 bytes long, the digits sit at indices 4 and 5 and the XOR runs over 8 - 6
    // = 2 bytes: 0x41 ^ 0x42 = 0x03, a match.
    return quint8(high * 16 + low) == ZAlgo::getBCC(data + 1, length - kFramingSize);
}

bool ProtocolNmea0183Base::verify(const char* data)
{
    return checkSentence(data, length_);
}

void ProtocolNmea0183Base::generateStaticResource()
{
    dataItem_ = requestResource(modelManager_, ResourceType::Data, name_, QStringLiteral("data"), true,
                                new WidgetNmea0183BaseFactory(this, fieldNames_));
}

QStringList ProtocolNmea0183Base::splitSentence(const QByteArray& frame)
{
    QStringList parts;
    if (frame.size() < kFramingSize)
        return parts;
    const QByteArray sentence = frame.mid(1, frame.size() - kFramingSize);
    // Empty fields stay as empty parts, so each part keeps the index of its field name: "GPGGA,,7"
    // gives three parts.
    for (const QByteArray& part : sentence.split(','))
        parts << QString::fromLatin1(part.constData()); // up to a NUL byte
    return parts;
}

void ProtocolNmea0183Base::handleData(const QByteArray& frame)
{
    dataQueue_.append(Record::create(splitSentence(frame)));
    if (dataItem_)
        dataItem_->setUpdated(true);
}

} // namespace Pellaron
