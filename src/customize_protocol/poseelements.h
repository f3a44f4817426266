#pragma once

#include "customize_protocol/customizejson.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector3D>

class ZcVariant;

namespace CustomizeProtocol {

// What the attitude and position items share.

// Throws ParseException for the description unless the value has at least
// the three elements a pose is made of; part names the value in the
// message ("attitude", "position").
void requireThreeElements(const Json& description, const ZcVariant& variant, const QString& part);

// Elements from, from + 1 and from + 2 of a value as single-precision
// numbers (the codec's texts read as the numbers they show; an element the
// list does not hold reads 0).
QVector3D threeElements(const QList<QVariant>& elements, int from = 0);

} // namespace CustomizeProtocol
