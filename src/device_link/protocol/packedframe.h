#pragma once

#include <QByteArray>

#include <cstring>
#include <type_traits>

// A wire frame kept as a packed plain struct: its bytes, and the struct
// from received bytes (the first sizeof(Frame) of them; a shorter array
// leaves the rest as the struct's defaults).
template <typename Frame>
QByteArray packedFrameBytes(const Frame& frame)
{
    static_assert(std::is_trivially_copyable<Frame>::value, "a packed frame is copied as bytes");
    return QByteArray(reinterpret_cast<const char*>(&frame), int(sizeof(Frame)));
}

template <typename Frame>
Frame packedFrameFrom(const QByteArray& bytes)
{
    static_assert(std::is_trivially_copyable<Frame>::value, "a packed frame is copied as bytes");
    Frame frame;
    std::memcpy(&frame, bytes.constData(), std::size_t(qMin(bytes.size(), int(sizeof(Frame)))));
    return frame;
}
