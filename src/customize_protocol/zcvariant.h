#pragma once

#include "customize_protocol/zcvariantsimple.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

// The codec of one value of a customized protocol, made from a value format
// 'type[/factor][[count]]' such as 'int16_t/100[3]': the element codec, the
// element count, the total byte size and one name per element ("x" for a
// single element named x, "acc_0", "acc_1", ... for an array named acc).
// Blanks in the format are ignored.
class ZcVariant
{
    Q_DECLARE_TR_FUNCTIONS(ZcVariant)

public:
    // Fills every field from the format and the value's name. Throws
    // CustomizeProtocol::ParseException for an element type that is not
    // known, a factor that is 0 or no number, and an array length that is
    // not a decimal count ("arrayLength %1 in %2 is illegal").
    void parse(const std::string& format, const QString& name);

    // Decodes count consecutive elements from data; returns (and keeps in
    // value) the list of them. Reads exactly size bytes.
    QVariant update(const char* data);
    // Encodes every value of the list in order and appends the bytes. A
    // value that does not fit its field is not encoded: zeros hold its place
    // and its index is returned, so that the frame is not sent.
    QList<int> updateRawData(const QList<QVariant>& values, QByteArray* out) const;
    // What is said of a value refused at that index: the element's name,
    // the value (and that it is no number, when it is none) and the range
    // its field takes.
    QString refusal(int index, const QVariant& value) const;

    int size = 0;          // count x element size
    QVariant value;        // the last decoded list
    ZcVariantSimple simple; // the element codec
    int count = 1;
    QString name;
    QStringList names;     // one per element
};
