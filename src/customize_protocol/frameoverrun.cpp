/*
 * Composes the message at construction, so what() only returns a pointer, valid as long as the
 * exception lives.
 */
#include "customize_protocol/frameoverrun.h"

namespace CustomizeProtocol {

FrameOverrun::FrameOverrun(long long frameSize, long long needed)
    : text_("the frame holds " + std::to_string(frameSize) + " bytes, its items need " + std::to_string(needed))
{
}

const char* FrameOverrun::what() const noexcept
{
    return text_.c_str();
}

} // namespace CustomizeProtocol
