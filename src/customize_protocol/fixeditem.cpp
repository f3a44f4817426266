#include "customize_protocol/fixeditem.h"

#include "common/zalgo.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"

namespace CustomizeProtocol {

FixedItem::FixedItem(const Json& description, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
    if (description.contains(kHex)) {
        bytes_ = ZAlgo::StringToHex(QString::fromStdString(description.at(kHex).get<std::string>()));
    } else if (description.contains(kString)) {
        const std::string text = description.at(kString).get<std::string>();
        bytes_ = QByteArray(text.data(), int(text.size()));
    } else {
        throw ParseException(description, QStringLiteral("neither hex or string existed"));
    }
    minimumLength_ = bytes_.size();
}

void FixedItem::updateDataFromGui(QByteArray* out)
{
    out->append(bytes_);
}

} // namespace CustomizeProtocol
