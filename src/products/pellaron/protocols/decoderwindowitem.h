#pragma once

namespace Pellaron {

// The window side of a UWB decoder that builds and refreshes a window of its
// own instead of publishing a Data resource (node frame 0 and the error
// frame). The frame displays implement it with their special data resource
// items and install a maker in FrameWindows; the decoder makes the item in
// its constructor, as a child object of the decoder, and only starts the
// window and marks new records through it.
class DecoderWindowItem
{
public:
    virtual ~DecoderWindowItem();

    // Builds the window in the GUI thread without waiting. Called once, at
    // the decoder's first frame, in the frame-processing thread.
    virtual void generateResource() = 0;
    // New records are queued: the next refresh of the window takes them.
    // Called in the frame-processing thread after every queued record.
    virtual void setUpdated() = 0;
};

} // namespace Pellaron
