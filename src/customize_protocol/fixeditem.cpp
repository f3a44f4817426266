/*
 * Turns a description into constant bytes once, at construction; composing a frame then appends
 * the same bytes each time.
 */
#include "customize_protocol/fixeditem.h"

#include "common/zalgo.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"

namespace CustomizeProtocol {

FixedItem::FixedItem(const Json& description, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
    , bytes_(bytesOf(description))
{
    minimumLength_ = bytes_.size();
}

QByteArray FixedItem::bytesOf(const Json& description)
{
    // "hex" wins when both keys are present.
    if (description.contains(kHex))
        return ZAlgo::StringToHex(QString::fromStdString(description.at(kHex).get<std::string>()));
    if (description.contains(kString)) {
        const std::string text = description.at(kString).get<std::string>();
        // The size is passed along so that a zero byte inside the text does not end it early.
        return QByteArray(text.data(), int(text.size()));
    }
    throw ParseException(description, QStringLiteral("neither hex or string existed"));
}

void FixedItem::updateDataFromGui(QByteArray* out)
{
    out->append(bytes_);
}

} // namespace CustomizeProtocol
