/*
 * Gives the interface's virtual destructor its single out-of-line definition.
 */
#include "customize_protocol/iaddchildblockwidget.h"

namespace CustomizeProtocol {

IAddChildBlockWidget::~IAddChildBlockWidget() = default;

} // namespace CustomizeProtocol
