/*
 * Turns a format text into an element codec, a count and element names, then uses them to convert
 * between raw frame bytes and lists of values. Parsing comes first, since decoding and encoding
 * both rely on the codec it sets up. Decoding walks the bytes element by element, while encoding
 * appends to the caller's buffer and reports refused indexes, which can then be turned into
 * messages.
 */
#include "customize_protocol/zcvariant.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"

#include <QRegularExpression>

#include <limits>

void ZcVariant::parse(const std::string& format, const QString& valueName)
{
    static const QRegularExpression kFormat(QStringLiteral(
        "(?<dataType>[\\w_]+)(/(?<dataMultiply>-?[\\d\\.]+))?(\\[(?<arrayLength>\\w+)\\])?"));
    const QString given = QString::fromStdString(format);
    QString text = given;
    text.remove(QLatin1Char(' '));
    const QRegularExpressionMatch match = kFormat.match(text);
    const QString dataType = match.captured(QStringLiteral("dataType"));
    const QString dataMultiply = match.captured(QStringLiteral("dataMultiply"));
    const QString arrayLength = match.captured(QStringLiteral("arrayLength"));

    double factor = 1.0;
    if (!dataMultiply.isEmpty()) {
        bool ok = false;
        factor = dataMultiply.toDouble(&ok);
        // A factor of 0 would turn every value into a division by zero and
        // every typed value into 0.
        if (!ok || factor == 0.0)
            throw CustomizeProtocol::ParseException(
                QStringLiteral("factor %1 in %2 is illegal").arg(dataMultiply, given));
    }
    // The factor goes along as text too: 0.001 has no exact double, but its text gives the codec
    // an exact decimal. This also sets simple.size, which the length checks below divide and
    // multiply by.
    simple.parse(dataType.toStdString(), factor, dataMultiply);

    count = 1;
    if (!arrayLength.isEmpty()) {
        bool ok = false;
        // The pattern lets letters through, so base 10 is what refuses a length such as "0x10".
        count = arrayLength.toInt(&ok, 10);
        // A count whose bytes do not fit a frame size is no count either.
        if (!ok || (simple.size > 0 && count > std::numeric_limits<int>::max() / simple.size))
            throw CustomizeProtocol::ParseException(
                QStringLiteral("arrayLength %1 in %2 is illegal").arg(arrayLength, given));
        // Refused before a name is made for each element.
        if (count * simple.size > CustomizeProtocol::kLargestFrameLayout)
            throw CustomizeProtocol::ParseException(
                QStringLiteral("arrayLength %1 in %2 is illegal, the items of a frame may lay out at most %3 bytes")
                    .arg(arrayLength, given)
                    .arg(CustomizeProtocol::kLargestFrameLayout));
    }
    // For "int16_t/100[3]" this is 3 x 2 = 6 bytes; the checks above keep the product from
    // overflowing.
    size = count * simple.size;
    name = valueName;
    names.clear();
    if (count == 1) {
        names << name;
    } else {
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("%1_%2").arg(name).arg(i);
    }
}

QVariant ZcVariant::update(const char* data)
{
    QVariantList list;
    list.reserve(count);
    int offset = 0;
    // Each call moves offset on by the element's size, so data must hold at least size bytes.
    for (int i = 0; i < count; ++i)
        list.append(simple.update(data, &offset));
    value = list;
    return value;
}

QList<int> ZcVariant::updateRawData(const QList<QVariant>& values, QByteArray* out) const
{
    QList<int> refused;
    for (int i = 0; i < values.size(); ++i) {
        if (!simple.updateRawData(values.at(i), out)) {
            // A refused element has appended nothing, so the zeros keep later ones in place: with
            // int16_t, a refused index 1 still fills bytes 2 and 3.
            out->append(QByteArray(simple.size, '\0'));
            refused.append(i);
        }
    }
    return refused;
}

QString ZcVariant::refusal(int index, const QVariant& value) const
{
    const QString typed = value.toString().trimmed();
    if (!ZcVariantSimple::readsAsNumber(value))
        return tr("%1: %2 is no number, the field takes %3").arg(names.value(index, name), typed, simple.rangeText());
    return tr("%1: %2 does not fit, the field takes %3").arg(names.value(index, name), typed, simple.rangeText());
}
