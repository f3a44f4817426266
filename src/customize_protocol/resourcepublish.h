#pragma once

#include "ModelView/Model/resourcetype.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class BaseResourceItem;

namespace CustomizeProtocol {

// Publishing into the current model, shared by the items and the scripts.
// Resources are asked for once and then kept; while there is no current
// model, or the model does not hold the kind (attitudes and 3-D points with
// 3-D display disabled), nothing is published and the next call asks again.

// Writes value into the resource's column 6, getting the resource of that
// kind, owner and name first while *resource is null.
void publishResource(BaseResourceItem** resource, ResourceType type, const QString& owner, const QString& name,
                     const QVariant& value);

// Line resources: on the first call with elements, one per name, in order
// (an entry the model cannot give is kept as null and skipped); then element
// i goes into line i. Numbers given as text (the codec's right-aligned
// texts) are published as the numbers they read.
void publishLines(const QList<QVariant>& elements, const QString& owner, const QStringList& names,
                  QList<BaseResourceItem*>* lines);

} // namespace CustomizeProtocol
