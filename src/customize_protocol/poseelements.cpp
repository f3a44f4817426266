/*
 * Checks that a pose value has its three elements and reads them as a vector.
 */
#include "customize_protocol/poseelements.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/zcvariant.h"

namespace CustomizeProtocol {

void requireThreeElements(const Json& description, const ZcVariant& variant, const QString& part)
{
    if (variant.count < 3) {
        throw ParseException(description, QStringLiteral("%1 needs a data_type of at least 3 elements, it has %2")
                                              .arg(part)
                                              .arg(variant.count));
    }
}

QVector3D threeElements(const QList<QVariant>& elements, int from)
{
    // QList::value gives an invalid QVariant past the end, which converts to 0, so a list of two
    // elements yields z = 0.
    return QVector3D(elements.value(from).toFloat(), elements.value(from + 1).toFloat(),
                     elements.value(from + 2).toFloat());
}

} // namespace CustomizeProtocol
