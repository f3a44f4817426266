#pragma once

#include <QtGlobal>

#include <cstring>

// Fields of the UWB output frames as they lie on the wire: little-endian
// bytes of alignment 1, so that a frame's fixed part or one of its blocks is a
// plain struct of them with no padding, copied straight from the frame and
// read on any host. value() gives the decoded number.
namespace Pellaron {

struct LeUInt16
{
    quint8 bytes[2];
    quint16 value() const { return quint16(bytes[0] | (bytes[1] << 8)); }
};

struct LeInt16
{
    quint8 bytes[2];
    qint16 value() const { return qint16(quint16(bytes[0] | (bytes[1] << 8))); }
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
};

struct LeUInt32
{
    quint8 bytes[4];
    quint32 value() const
    {
        return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
    }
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
static_assert(sizeof(LeInt24) == 3 && alignof(LeInt24) == 1, "wire field");
static_assert(sizeof(LeUInt32) == 4 && alignof(LeUInt32) == 1, "wire field");
static_assert(sizeof(LeFloat32) == 4 && alignof(LeFloat32) == 1, "wire field");

} // namespace Pellaron
