#pragma once

// Frames of the UWB output protocols as the benchmarks' devices send them.

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <cmath>
#include <cstring>

// A node frame whose length field (bytes 2 and 3) is set to its whole
// length, followed by its 8-bit sum.
inline QByteArray benchSealed(QByteArray f)
{
    const int length = f.size() + 1;
    f[2] = char(length & 0xFF);
    f[3] = char(length >> 8);
    quint32 sum = 0;
    for (const char c : qAsConst(f))
        sum += quint8(c);
    f.append(char(sum & 0xFF));
    return f;
}

// Node frame 2 as a device sends it: the 119-byte head (system time =
// sequence number) of a tag moving on a circle, one 13-byte block per
// anchor it ranges with (ids 0 to nodes - 1), the 8-bit sum.
inline QByteArray benchNodeFrame2(quint32 sequence, int nodes)
{
    QByteArray f;
    auto u8 = [&f](int v) { f.append(char(quint8(v))); };
    auto u16 = [&u8](int v) { u8(v), u8(v >> 8); };
    auto i24 = [&u8](qint32 v) { u8(v), u8(v >> 8), u8(v >> 16); };
    auto u32 = [&u8](quint32 v) { u8(int(v)), u8(int(v >> 8)), u8(int(v >> 16)), u8(int(v >> 24)); };
    auto f32 = [&u32](float v) {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    const double t = sequence * 0.005;
    u8(0x55), u8(0x04), u16(0), u16(0);
    u32(sequence);
    u8(10), u8(10), u8(20);
    i24(qint32(2000 * std::cos(t))), i24(qint32(2000 * std::sin(t))), i24(1200);
    i24(qint32(-1000 * std::sin(t))), i24(qint32(1000 * std::cos(t))), i24(0);
    i24(0), i24(0), i24(0);
    f32(0.01f), f32(0.02f), f32(float(std::sin(t)));
    f32(0.1f), f32(0.2f), f32(9.81f);
    f32(0), f32(0), f32(0);
    u16(int(100 * std::sin(t))), u16(-200), u16(int(18000 * std::sin(t / 7)));
    f32(1), f32(0), f32(0), f32(0);
    f32(0);
    u32(sequence * 5);
    f32(0), f32(0);
    u16(3), u16(3700);
    u8(nodes);
    for (int n = 0; n < nodes; ++n) {
        u8(1), u8(n);
        i24(1500 + 100 * n + qint32(50 * std::sin(t + n)));
        u8(150 + n), u8(160 + n);
        f.append(QByteArray(6, '\0'));
    }
    return benchSealed(f);
}

// Node frame 0 (data transmission): blocks data blocks of slaves 0 to
// blocks - 1, 8 bytes each, the 8-bit sum.
inline QByteArray benchNodeFrame0(quint32 sequence, int blocks)
{
    QByteArray f;
    f.append("\x55\x02\x00\x00", 4);
    f.append(QByteArray(6, '\0'));
    f.append(char(blocks));
    for (int b = 0; b < blocks; ++b) {
        f.append(char(5)).append(char(b)).append(char(8)).append(char(0));
        f.append(QByteArray(8, char(sequence + b)));
    }
    return benchSealed(f);
}

// What the save benchmarks record and export: node frame 2 of kBenchNodes
// nodes at kBenchFramesPerSecond, rows of kBenchColumns numbers under the
// protocol kBenchProtocol.
constexpr int kBenchNodes = 40;
constexpr int kBenchFramesPerSecond = 200;
constexpr int kBenchColumns = 212;
inline const char* const kBenchProtocol = "Zolta_Bench_Frame2";

// The exported row of node frame 2 number sequence as the save benchmarks
// write it: columns numbers (two times, then values; every seventh a whole
// number).
inline QList<QVariant> benchNodeFrame2Row(quint32 sequence, int columns)
{
    QList<QVariant> values;
    values.reserve(columns);
    values << double(sequence) * 5 << double(sequence);
    for (int c = 2; c < columns; ++c)
        values << (c % 7 == 0 ? QVariant(int(sequence % 1000 + c)) : QVariant(double(sequence % 4000) / 3.0 + c));
    return values;
}
