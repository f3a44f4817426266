#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/iditembase.h"
#include "customize_protocol/zcvariantsimple.h"

#include <QStringList>

namespace CustomizeProtocol {

// An id made of a node role and a node id ("type" "pellaron_role_id"):
// "role" {"elements": the role names, entry i for role value i,
// "data_type"} and "id" {"data_type"}, both types "uint8_t" by default. The
// text is the role's name followed by the id in decimal (the id alone for a
// role outside the list, "A3" for role 1 of ["N", "A", "T"] and id 3); the
// number is the role shifted left by the role field's width, plus the id
// (259 for A3 with one-byte fields). A role field of more than three bytes
// would shift the role out of the number and is refused.
class PellaronRoleIdItem : public IdItemBase
{
public:
    PellaronRoleIdItem(const Json& description, ProtocolItemBase* parent);

    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;
    Id_t id() const override;

    const QStringList& roleNames() const { return roleNames_; }

private:
    QString text_;
    QStringList roleNames_;
    ZcVariantSimple role_;
    ZcVariantSimple id_;
};

} // namespace CustomizeProtocol
