#pragma once

#include <exception>
#include <string>

namespace CustomizeProtocol {

// Thrown by an item walk that would read beyond the end of the frame it
// walks. The protocol drops such a frame.
class FrameOverrun : public std::exception
{
public:
    // frameSize: the frame's byte count; needed: the end of the bytes the
    // item wanted (or the start, when it lies before the frame).
    FrameOverrun(long long frameSize, long long needed);

    const char* what() const noexcept override;

private:
    std::string text_;
};

} // namespace CustomizeProtocol
