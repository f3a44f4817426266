#pragma once

#include <QtGlobal>

#include <cstring>

// Fields of the UWB frames as they lie on the wire: little-endian bytes of
// alignment 1, so that a frame's fixed part or one of its blocks is a plain
// struct of them with no padding, copied straight from the frame and read on
// any host. value() gives the decoded number, set() writes one (integers keep
// their low bits).
namespace Pellaron {

namespace detail {
template <int N>
void setLittleEndian(quint8 (&bytes)[N], quint32 value)
{
    for (int i = 0; i < N; ++i)
        bytes[i] = quint8((value >> (8 * i)) & 0xFF);
}
} // namespace detail

struct LeUInt16
{
    quint8 bytes[2];
    quint16 value() const { return quint16(bytes[0] | (bytes[1] << 8)); }
    void set(quint16 v) { detail::setLittleEndian(bytes, v); }
};

struct LeInt16
{
    quint8 bytes[2];
    qint16 value() const { return qint16(quint16(bytes[0] | (bytes[1] << 8))); }
    void set(qint16 v) { detail::setLittleEndian(bytes, quint16(v)); }
};

struct LeUInt24
{
    quint8 bytes[3];
    quint32 value() const { return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16); }
    void set(quint32 v) { detail::setLittleEndian(bytes, v); }
};

// 24-bit two's complement: the three bytes are the low 24 bits, bit 23 the sign.
struct LeInt24
{
    quint8 bytes[3];
    qint32 value() const
    {
        const qint32 raw = qint32(bytes[0]) | (qint32(bytes[1]) << 8) | (qint32(bytes[2]) << 16);
        return (raw ^ 0x800000) - 0x800000;
    }
    void set(qint32 v) { detail::setLittleEndian(bytes, quint32(v)); }
};

struct LeUInt32
{
    quint8 bytes[4];
    quint32 value() const
    {
        return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
    }
    void set(quint32 v) { detail::setLittleEndian(bytes, v); }
};

// IEEE 754 single precision.
struct LeFloat32
{
    quint8 bytes[4];
    float value() const
    {
        const quint32 bits = LeUInt32{{bytes[0], bytes[1], bytes[2], bytes[3]}}.value();
        float result;
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }
};

static_assert(sizeof(LeUInt16) == 2 && alignof(LeUInt16) == 1, "wire field");
static_assert(sizeof(LeInt16) == 2 && alignof(LeInt16) == 1, "wire field");
static_assert(sizeof(LeUInt24) == 3 && alignof(LeUInt24) == 1, "wire field");
static_assert(sizeof(LeInt24) == 3 && alignof(LeInt24) == 1, "wire field");
static_assert(sizeof(LeUInt32) == 4 && alignof(LeUInt32) == 1, "wire field");
static_assert(sizeof(LeFloat32) == 4 && alignof(LeFloat32) == 1, "wire field");

} // namespace Pellaron
