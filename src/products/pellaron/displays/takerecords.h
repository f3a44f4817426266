#pragma once

namespace Pellaron {

// Every record the decoder singleton queued, oldest first, leaving its queue
// empty; none while there is no decoder.
template <typename Decoder>
auto takeRecordsOf() -> decltype(Decoder::me->takeAllDatas())
{
    return Decoder::me ? Decoder::me->takeAllDatas() : decltype(Decoder::me->takeAllDatas())();
}

} // namespace Pellaron
