#pragma once

#include "customize_protocol/scriptbase.h"

class BaseResourceItem;

// A script ("use": "line") whose results are line series: result i goes to
// the line "<script name>_<output name i>", owned by the protocol's name
// followed by "_script". The lines are got on the first result and kept.
class ScriptLine : public ScriptBase
{
    Q_OBJECT
public:
    using ScriptBase::ScriptBase;

    void handleVariant(const QList<QVariant>& values) override;

    // One per output name; null where the model gives no line.
    const QList<BaseResourceItem*>& lineItems() const { return lineItems_; }

protected:
    // Whether the result carries the count values the kind reads; warns
    // once when it does not (the kind then publishes its lines only).
    bool holds(const QList<QVariant>& values, int count);

    QList<BaseResourceItem*> lineItems_;

private:
    bool shortResultWarned_ = false;
};
