/*
 * Turns a byte count and an optional fill text into a run of filler bytes. Only composing is
 * overridden; in the decoding and showing walks the base class skips the run by its minimum
 * length.
 */
#include "customize_protocol/reserveditem.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"

namespace CustomizeProtocol {

ReservedItem::ReservedItem(const Json& description, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
    const int bytes = intOf(description, kBytes);
    // A negative count would move the walk backwards and shrink the frame.
    if (bytes < 0)
        throw ParseException(description, QStringLiteral("bytes %1 is illegal").arg(bytes));
    // This one number is both the distance skipped and the count of bytes composed, which keeps
    // sent and received layouts equal. Zero is allowed and adds nothing.
    minimumLength_ = bytes;
    QString text = QStringLiteral("0x00");
    if (description.contains("placeholder"))
        text = QString::fromStdString(description.at("placeholder").get<std::string>());
    placeholder_ = placeholderByte(text);
}

void ReservedItem::updateDataFromGui(QByteArray* out)
{
    out->append(minimumLength_, char(placeholder_));
}

quint8 ReservedItem::placeholderByte(const QString& text)
{
    bool ok = false;
    qint64 value;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = qint64(text.mid(2).toULongLong(&ok, 16));
    else
        value = text.toLongLong(&ok, 10);
    // Larger or negative numbers are cut, not refused: "300" gives 44, "0x1FF" gives 255 and "-1"
    // gives 255.
    return ok ? quint8(value & 0xFF) : 0;
}

} // namespace CustomizeProtocol
