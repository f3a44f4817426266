/*
 * Gives the window interface's virtual destructor its one out-of-line definition.
 */
#include "products/pellaron/protocols/decoderwindowitem.h"

namespace Pellaron {

DecoderWindowItem::~DecoderWindowItem() = default;

} // namespace Pellaron
