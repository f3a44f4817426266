#pragma once

#include "ModelView/Model/Resource/datawidgetbasefactory.h"

#include <QPointer>

namespace CustomizeProtocol {

class GeneralProtocol;

// Makes the data window of a customized protocol for its Data resource
// "data". It follows the protocol: once the protocol is gone, it makes an
// empty window instead.
class WidgetGeneralProtocolFactory : public DataWidgetBaseFactory
{
public:
    explicit WidgetGeneralProtocolFactory(GeneralProtocol* protocol);

    // The protocol's window with that parent, hidden, handed to the protocol
    // (GeneralProtocol::setWidget).
    DataWidgetBase* createWidget(DataResourceItem* item, QWidget* parent) override;

    GeneralProtocol* protocol() const { return protocol_; }

private:
    QPointer<GeneralProtocol> protocol_;
};

} // namespace CustomizeProtocol
