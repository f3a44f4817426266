#pragma once

#include "logcapture.h"
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/serial/zserialport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>
#include <QStringList>
#include <QtEndian>
#include <QtTest>

#include <cstring>

// Little-endian frame bytes written field by field, as the wire tables list
// them.
class WireBytes
{
public:
    WireBytes& u8(int v)
    {
        bytes_.append(char(quint8(v)));
        return *this;
    }
    WireBytes& u16(int v) { return u8(v).u8(v >> 8); }
    WireBytes& i24(qint32 v) { return u8(v).u8(v >> 8).u8(v >> 16); }
    WireBytes& u32(quint32 v) { return u8(int(v)).u8(int(v >> 8)).u8(int(v >> 16)).u8(int(v >> 24)); }
    WireBytes& f32(float f)
    {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    WireBytes& zeros(int n)
    {
        bytes_.append(QByteArray(n, '\0'));
        return *this;
    }
    WireBytes& raw(const QByteArray& bytes)
    {
        bytes_.append(bytes);
        return *this;
    }
    int size() const { return bytes_.size(); }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// bytes followed by their 8-bit sum.
inline QByteArray withSum(QByteArray bytes)
{
    quint32 sum = 0;
    for (const char c : qAsConst(bytes))
        sum += quint8(c);
    bytes.append(char(sum & 0xFF));
    return bytes;
}

// A variable-length node frame: the length field (bytes 2 and 3) set to the
// whole length unless given, then the 8-bit sum appended.
inline QByteArray sealed(QByteArray body, int declaredLength = -1)
{
    const int length = declaredLength >= 0 ? declaredLength : body.size() + 1;
    body[2] = char(length & 0xFF);
    body[3] = char((length >> 8) & 0xFF);
    return withSum(body);
}

struct PositionNode
{
    int role;
    int id;
    qint32 x, y, z; // mm
};

struct RangeNode
{
    int role;
    int id;
    qint32 dis; // mm
    int fpRssi;
    int rxRssi;
};

// Node frame 1: head of 27 bytes, 20-byte blocks. count < 0: the real count.
inline QByteArray nodeFrame1(int role, int id, quint32 systemTime, quint32 localTime, int millivolts,
                             const QList<PositionNode>& nodes, int count = -1)
{
    WireBytes w;
    w.u8(0x55).u8(0x03).u16(0).u8(role).u8(id).u32(systemTime).u32(localTime).zeros(10).u16(millivolts);
    w.u8(count >= 0 ? count : nodes.size());
    for (const PositionNode& n : nodes)
        w.u8(n.role).u8(n.id).i24(n.x).i24(n.y).i24(n.z).raw(QByteArray(9, '\x5a'));
    return sealed(w.bytes());
}

// The head values of node frame 2, in wire units.
struct NodeFrame2Head
{
    quint32 systemTime = 0;
    int eop[3] = {0, 0, 0};     // cm
    qint32 pos[3] = {0, 0, 0};  // mm
    qint32 vel[3] = {0, 0, 0};  // 0.1 mm/s
    qint32 r[3] = {0, 0, 0};    // r0 to r2
    float gyro[3] = {0, 0, 0};
    float acc[3] = {0, 0, 0};
    float r456[3] = {0, 0, 0};
    int angle[3] = {0, 0, 0};   // 0.01 deg
    float q[4] = {0, 0, 0, 0};
    float r7 = 0;
    quint32 localTime = 0;
    float r8 = 0, r9 = 0;
    int plr = 0;
    int millivolts = 0;
};

inline QByteArray nodeFrame2(const NodeFrame2Head& h, const QList<RangeNode>& nodes, int count = -1)
{
    WireBytes w;
    w.u8(0x55).u8(0x04).u16(0).u16(0xBEEF).u32(h.systemTime);
    for (int e : h.eop)
        w.u8(e);
    for (qint32 p : h.pos)
        w.i24(p);
    for (qint32 v : h.vel)
        w.i24(v);
    for (qint32 r : h.r)
        w.i24(r);
    for (float g : h.gyro)
        w.f32(g);
    for (float a : h.acc)
        w.f32(a);
    for (float r : h.r456)
        w.f32(r);
    for (int a : h.angle)
        w.u16(a);
    for (float q : h.q)
        w.f32(q);
    w.f32(h.r7).u32(h.localTime).f32(h.r8).f32(h.r9).u16(h.plr).u16(h.millivolts);
    w.u8(count >= 0 ? count : nodes.size());
    for (const RangeNode& n : nodes)
        w.u8(n.role).u8(n.id).i24(n.dis).u8(n.fpRssi).u8(n.rxRssi).raw(QByteArray(6, '\x5a'));
    return sealed(w.bytes());
}

// Node frame 3: head of 21 bytes, 7-byte blocks.
inline QByteArray nodeFrame3(quint32 localTime, quint32 systemTime, int millivolts, const QList<RangeNode>& nodes,
                             int count = -1)
{
    WireBytes w;
    w.u8(0x55).u8(0x05).u16(0).u16(0x1234).u32(localTime).u32(systemTime).u32(0xA5A5A5A5).u16(millivolts);
    w.u8(count >= 0 ? count : nodes.size());
    for (const RangeNode& n : nodes)
        w.u8(n.role).u8(n.id).i24(n.dis).u8(n.fpRssi).u8(n.rxRssi);
    return sealed(w.bytes());
}

struct AnchorSlot
{
    int id;
    qint32 x, y, z;      // mm
    int dis[8];          // cm
};

// Anchor frame 0: 896 bytes, thirty slots (unused ones 0xFF), the end mark.
inline QByteArray anchorFrame0(const QList<AnchorSlot>& anchors, quint32 localTime, int plr, int millivolts,
                               quint32 systemTime, int id, int role, int endMark = 0xEE)
{
    WireBytes w;
    w.u8(0x55).u8(0x00);
    for (int k = 0; k < 30; ++k) {
        if (k < anchors.size()) {
            const AnchorSlot& a = anchors.at(k);
            w.u8(a.id).u8(0x77).i24(a.x).i24(a.y).i24(a.z);
            for (int d : a.dis)
                w.u16(d);
        } else {
            w.u8(0xFF).raw(QByteArray(26, '\x11'));
        }
    }
    w.raw(QByteArray(67, '\x33')).u32(localTime).u16(plr).u16(0x4444).u16(millivolts).u32(systemTime);
    w.u8(id).u8(role).u8(endMark);
    return w.bytes();
}

// The values of tag frame 0, in wire units.
struct TagFrame
{
    int id = 0;
    qint32 pos[3] = {0, 0, 0};
    qint32 vel[3] = {0, 0, 0};
    qint32 dis[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float gyro[3] = {0, 0, 0};
    float acc[3] = {0, 0, 0};
    float r012[3] = {0, 0, 0};
    int angle[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 0};
    float r4 = 0;
    quint32 localTime = 0, systemTime = 0;
    int r5 = 0;
    int eop[3] = {0, 0, 0};
    int millivolts = 0;
    int r6 = 0, plr = 0, r7 = 0;
};

inline QByteArray tagFrame0(const TagFrame& t)
{
    WireBytes w;
    w.u8(0x55).u8(0x01).u8(t.id).u8(0x99);
    for (qint32 v : t.pos)
        w.i24(v);
    for (qint32 v : t.vel)
        w.i24(v);
    for (qint32 v : t.dis)
        w.i24(v);
    for (float v : t.gyro)
        w.f32(v);
    for (float v : t.acc)
        w.f32(v);
    for (float v : t.r012)
        w.f32(v);
    for (int v : t.angle)
        w.u16(v);
    for (float v : t.q)
        w.f32(v);
    w.f32(t.r4).u32(t.localTime).u32(t.systemTime).u8(t.r5);
    for (int v : t.eop)
        w.u8(v);
    w.u16(t.millivolts).u16(t.r6).u16(t.plr).u8(t.r7);
    return withSum(w.bytes());
}

struct DataBlock
{
    int role;
    int id;
    QByteArray data;
};

// Node frame 0: head of 11 bytes, blocks of 4 + m bytes.
inline QByteArray nodeFrame0(const QList<DataBlock>& blocks, int count = -1)
{
    WireBytes w;
    w.u8(0x55).u8(0x02).u16(0).raw(QByteArray::fromHex("a1a2a3a4a5a6")).u8(count >= 0 ? count : blocks.size());
    for (const DataBlock& b : blocks)
        w.u8(b.role).u8(b.id).u16(b.data.size()).raw(b.data);
    return sealed(w.bytes());
}

// Error frame 0: 32 bytes.
inline QByteArray errorFrame0(int role, int id, quint32 systemTime, int bits, int mark0, int mark1, int mark2)
{
    WireBytes w;
    w.u8(0x54).u8(0xFA).u16(0xEEEE).u8(role).u8(id).u32(systemTime).u32(0xDDDDDDDD).u8(bits).u16(0xCCCC);
    w.u8(mark0).u8(mark1).u8(mark2).raw(QByteArray(11, '\x22'));
    return withSum(w.bytes());
}

struct AnchorEntry
{
    int id;
    quint32 mm; // 24 bits
};

struct TagBlock
{
    int id;
    int voltage; // 1/20 V
    QList<AnchorEntry> anchors;
    int anchorCount = -1; // < 0: the real count
};

// Node frame 4: head of 21 bytes, tag blocks of 5 + 4 x M bytes, the 8-bit
// sum. count < 0: the real tag count.
inline QByteArray nodeFrame4(int role, int id, quint32 localTime, quint32 systemTime, int millivolts,
                             const QList<TagBlock>& tags, int count = -1)
{
    WireBytes w;
    w.u8(0x55).u8(0x06).u16(0).u8(role).u8(id).u32(localTime).u32(systemTime).u32(0xA5A5A5A5).u16(millivolts);
    w.u8(count >= 0 ? count : tags.size());
    for (const TagBlock& t : tags) {
        w.u8(t.id).u8(0xAA).u8(0xBB).u8(t.voltage).u8(t.anchorCount >= 0 ? t.anchorCount : t.anchors.size());
        for (const AnchorEntry& a : t.anchors)
            w.u8(a.id).u8(int(a.mm)).u8(int(a.mm >> 8)).u8(int(a.mm >> 16));
    }
    return sealed(w.bytes());
}

// An NMEA-0183 sentence: "$", the body, "*", the XOR of the body in two
// hexadecimal digits, "\r\n".
inline QByteArray nmeaSentence(const QByteArray& body, bool lowerCase = false)
{
    quint8 x = 0;
    for (const char c : body)
        x ^= quint8(c);
    QByteArray digits = QByteArray::number(x, 16).rightJustified(2, '0');
    digits = lowerCase ? digits.toLower() : digits.toUpper();
    return "$" + body + "*" + digits + "\r\n";
}

// The running frame pipeline: worker threads, the frame extraction in its
// thread (the processor in its own), a serial port on a pseudo-terminal
// whose bytes go straight to the extraction, and one model that every
// decoder publishes into.
class UwbPipeline
{
public:
    explicit UwbPipeline(const QList<ResourceType>& types = {ResourceType::Data, ResourceType::Line,
                                                             ResourceType::Scatter, ResourceType::Attitude,
                                                             ResourceType::Scatter3D})
    {
        threads_ = ZThreadManager::createInstance();
        extraction_ = ProtocolFrameExtraction::createInstance(nullptr);
        ZThreadManager::moveObjectToThread(extraction_, ZThreadManager::kThreadFrameExtraction);
        threads_->startAll();
        extraction_->isEnabled_ = true;
        model_ = new ModelManager(TestEnvironment::instance()->tempDir() + "/uwb_layout.ini", types);
        model_->load();
        setModel(model_);
        port_.setPortName(device_.portPath());
        opened_ = port_.open(1);
        QObject::connect(&port_, &ZSerialPort::dataArrived, extraction_, &ProtocolFrameExtraction::appendNewData,
                         Qt::DirectConnection);
    }

    ~UwbPipeline()
    {
        port_.close();
        extraction_->isEnabled_ = false;
        delete threads_; // joins the workers, which delete the extraction and the processor
        setCurrentModelManagerProvider(nullptr);
        delete model_;
    }

    bool isOpen() const { return opened_; }
    ModelManager* model() const { return model_; }

    // The model every decoder publishes into from the next frame on (null:
    // none).
    static void setModel(ModelManager* model)
    {
        setCurrentModelManagerProvider([model] { return model; });
    }

    // Bytes from the device to the program.
    bool send(const QByteArray& bytes) { return device_.write(bytes); }

    ZSerialPort* port() { return &port_; }
    VirtualSerialDevice* device() { return &device_; }

private:
    ZThreadManager* threads_ = nullptr;
    ProtocolFrameExtraction* extraction_ = nullptr;
    ModelManager* model_ = nullptr;
    VirtualSerialDevice device_;
    ZSerialPort port_;
    bool opened_ = false;
};

inline bool near(double actual, double expected)
{
    return qAbs(actual - expected) <= 1e-6 * qMax(1.0, qAbs(expected));
}

// Cells of an export row against the expected numbers.
inline QString rowMismatch(const QStringList& cells, const QList<double>& expected)
{
    if (cells.size() != expected.size())
        return QStringLiteral("%1 cells, %2 expected: %3").arg(cells.size()).arg(expected.size()).arg(cells.join(','));
    for (int i = 0; i < cells.size(); ++i) {
        bool ok = false;
        const double value = cells.at(i).toDouble(&ok);
        if (!ok || !near(value, expected.at(i)))
            return QStringLiteral("column %1: %2, %3 expected").arg(i + 1).arg(cells.at(i)).arg(expected.at(i));
    }
    return QString();
}

// A value as the decoders compute it, in float.
inline double f(double value)
{
    return double(float(value));
}

// The resource of a model, or null.
inline BaseResourceItem* findResource(ModelManager* model, ResourceType type, const QString& belong,
                                      const QString& name)
{
    BaseResourceModel* table = model->resourceModels().value(type, nullptr);
    return table ? table->findItem(belong + name) : nullptr;
}

// The names of a decoder's resources of one kind, sorted.
inline QStringList resourceNames(ModelManager* model, ResourceType type, const QString& belong)
{
    QStringList names;
    BaseResourceModel* table = model->resourceModels().value(type, nullptr);
    if (!table)
        return names;
    const QMap<QString, BaseResourceItem*> items = table->uniqueNameMap();
    for (BaseResourceItem* item : items) {
        if (item->belong() == belong)
            names << item->name();
    }
    names.sort();
    return names;
}

// Records taken from a decoder until count have arrived or 5 s have passed.
template <typename Decoder>
QList<QSharedPointer<typename Decoder::Data>> waitForRecords(Decoder* decoder, int count)
{
    QList<QSharedPointer<typename Decoder::Data>> records;
    QElapsedTimer clock;
    clock.start();
    while (records.size() < count && clock.elapsed() < 5000) {
        records += decoder->takeAllDatas();
        if (records.size() < count)
            QTest::qWait(5);
    }
    return records;
}

// Every line of the producer named here holds the value (as the decoder's
// float); the first mismatch, or an empty text.
inline QString linesMismatch(ModelManager* model, const QString& belong,
                             const QList<QPair<QString, double>>& expected)
{
    for (const auto& pair : expected) {
        auto* item = static_cast<LineResourceItem*>(findResource(model, ResourceType::Line, belong, pair.first));
        if (!item)
            return pair.first + QStringLiteral(" missing");
        if (!near(item->value(), f(pair.second)))
            return QStringLiteral("%1 = %2, %3 expected").arg(pair.first).arg(item->value()).arg(pair.second);
    }
    return QString();
}
