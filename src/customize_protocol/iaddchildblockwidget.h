#pragma once

class QWidget;

namespace CustomizeProtocol {

// How a block hands its box to the item that holds it: an enclosing block
// places it in its flow, an id-tagged container as a tile ordered by key.
class IAddChildBlockWidget
{
public:
    virtual ~IAddChildBlockWidget();
    virtual void insertChildBlockWidget(int key, QWidget* widget) = 0;
};

} // namespace CustomizeProtocol
