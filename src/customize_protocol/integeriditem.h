#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/iditembase.h"
#include "customize_protocol/zcvariantsimple.h"

namespace CustomizeProtocol {

// An id that is one integer field ("type" "integer_id", "data_type" a bare
// element type). Its text is the decoded value as text, its number the value
// as an int (0 for a value that reads as no integer, such as a float's text).
class IntegerIdItem : public IdItemBase
{
public:
    IntegerIdItem(const Json& description, ProtocolItemBase* parent);

    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;
    Id_t id() const override;

private:
    ZcVariantSimple value_;
};

} // namespace CustomizeProtocol
