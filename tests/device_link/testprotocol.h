#pragma once

#include "common/zalgo.h"
#include "device_link/protocol/protocolbase.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// A decoder for the pipeline tests: fixed-length, self-described (16-bit or
// 8-bit little-endian length right after the header) or tail-delimited
// frames. Fixed and self-described frames end with a check: the 8-bit byte
// sum (of frames of 3 bytes or more, as the built-in decoders have it; or of
// any length), or the XOR of the bytes before it, or fixed end bytes; tail
// frames are always good. It records what reaches it.
class TestProtocol : public ProtocolBase
{
public:
    enum Kind { Fixed, SelfDescribed, Tail };

    TestProtocol(const QString& name, Kind kind, const QByteArray& header, int length, int minLength = 0,
                 const QByteArray& tail = QByteArray())
        : ProtocolBase(name)
        , kind_(kind)
    {
        header_ = header;
        length_ = length;
        minLength_ = minLength;
        tail_ = tail;
        isFixedLength_ = kind != Tail;
    }
    ~TestProtocol() override { withdrawFromReading(); }

    // "name kind headerhex length [minLength [tailhex]] [option ...]", kind
    // one of fixed, self, tail; options: "field=1" (an 8-bit length field),
    // "check=sum" (the last byte is the 8-bit sum of the ones before, in a
    // frame of any length), "check=bcc" (the XOR of the ones before),
    // "check=<hex>" (the frame ends in these bytes), "shortest=<n>" (no frame
    // is shorter).
    static TestProtocol* fromText(const QString& text)
    {
        QStringList f;
        QHash<QString, QString> options;
        for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int equals = token.indexOf(QLatin1Char('='));
            if (equals < 0)
                f << token;
            else
                options.insert(token.left(equals), token.mid(equals + 1));
        }
        const Kind kind = f.at(1) == QLatin1String("self") ? SelfDescribed
            : f.at(1) == QLatin1String("tail")             ? Tail
                                                           : Fixed;
        auto* protocol = new TestProtocol(f.at(0), kind, QByteArray::fromHex(f.at(2).toLatin1()), f.value(3).toInt(),
                                          f.value(4).toInt(), QByteArray::fromHex(f.value(5).toLatin1()));
        protocol->fieldBytes_ = options.value(QStringLiteral("field"), QStringLiteral("2")).toInt();
        const QString check = options.value(QStringLiteral("check"));
        if (check == QLatin1String("sum"))
            protocol->check_ = Sum;
        else if (check == QLatin1String("bcc"))
            protocol->check_ = Bcc;
        else if (!check.isEmpty())
            protocol->endBytes_ = QByteArray::fromHex(check.toLatin1());
        protocol->shortestLength_ = options.value(QStringLiteral("shortest"), QStringLiteral("1")).toInt();
        return protocol;
    }

    bool updateLength(const char* data, unsigned long available) override
    {
        if (kind_ != SelfDescribed)
            return true;
        const unsigned long at = unsigned(header_.size());
        if (available < at + unsigned(fieldBytes_))
            return false;
        const int measured = quint8(data[at]) | (fieldBytes_ > 1 ? quint8(data[at + 1]) << 8 : 0);
        if (measured >= minLength_)
            length_ = measured;
        return true;
    }

    bool verify(const char* data) override
    {
        if (kind_ == Tail)
            return true;
        if (!endBytes_.isEmpty())
            return length_ >= endBytes_.size()
                && QByteArray::fromRawData(data + length_ - endBytes_.size(), endBytes_.size()) == endBytes_;
        if (check_ == Sum)
            return length_ >= 1 && quint8(ZAlgo::getCheckSum(data, length_ - 1)) == quint8(data[length_ - 1]);
        if (check_ == Bcc)
            return length_ >= 1 && ZAlgo::getBCC(data, length_ - 1) == quint8(data[length_ - 1]);
        return ProtocolBase::verify(data);
    }

    void generateStaticResource() override
    {
        QMutexLocker locker(&mutex_);
        events_ << QStringLiteral("static");
    }

    void handleData(const QByteArray& frame) override
    {
        QMutexLocker locker(&mutex_);
        events_ << QStringLiteral("frame");
        frames_ << frame;
        modelManagers_ << modelManager_;
        if (log_)
            *log_ << name_ + QLatin1Char(':') + QString::fromLatin1(frame.toHex());
    }

    // A list shared by several test protocols that records "name:hex" of every
    // frame in the order of delivery. Same thread only.
    void setLog(QStringList* log) { log_ = log; }

    QList<QByteArray> frames() const
    {
        QMutexLocker locker(&mutex_);
        return frames_;
    }
    QStringList events() const
    {
        QMutexLocker locker(&mutex_);
        return events_;
    }
    QList<ModelManager*> modelManagers() const
    {
        QMutexLocker locker(&mutex_);
        return modelManagers_;
    }

private:
    enum Check { BuiltInSum, Sum, Bcc };

    Kind kind_;
    int fieldBytes_ = 2;
    Check check_ = BuiltInSum;
    QByteArray endBytes_; // when not empty, the check
    mutable QMutex mutex_;
    QList<QByteArray> frames_;
    QStringList events_;
    QList<ModelManager*> modelManagers_;
    QStringList* log_ = nullptr;
};

// bytes followed by their 8-bit sum.
inline QByteArray withSum(const QByteArray& bytes)
{
    QByteArray frame = bytes;
    frame.append(char(ZAlgo::getCheckSum(bytes.constData(), bytes.size()) & 0xFF));
    return frame;
}

// bytes followed by their XOR.
inline QByteArray withBcc(const QByteArray& bytes)
{
    QByteArray frame = bytes;
    frame.append(char(ZAlgo::getBCC(bytes.constData(), bytes.size())));
    return frame;
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}
