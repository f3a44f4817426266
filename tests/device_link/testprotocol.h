#pragma once

#include "common/zalgo.h"
#include "device_link/protocol/protocolbase.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// A decoder for the pipeline tests: fixed-length, self-described (16-bit
// little-endian length right after the header) or tail-delimited frames.
// Fixed and self-described frames end with the 8-bit byte sum; tail frames
// are always good. It records what reaches it.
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

    // "name kind headerhex length [minLength [tailhex]]", kind one of
    // fixed, self, tail.
    static TestProtocol* fromText(const QString& text)
    {
        const QStringList f = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const Kind kind = f.at(1) == QLatin1String("self") ? SelfDescribed
            : f.at(1) == QLatin1String("tail")             ? Tail
                                                           : Fixed;
        return new TestProtocol(f.at(0), kind, QByteArray::fromHex(f.at(2).toLatin1()), f.value(3).toInt(),
                                f.value(4).toInt(), QByteArray::fromHex(f.value(5).toLatin1()));
    }

    bool updateLength(const char* data, unsigned long available) override
    {
        if (kind_ != SelfDescribed)
            return true;
        const unsigned long at = unsigned(header_.size());
        if (available < at + 2)
            return false;
        const int measured = quint8(data[at]) | (quint8(data[at + 1]) << 8);
        if (measured >= minLength_)
            length_ = measured;
        return true;
    }

    bool verify(const char* data) override { return kind_ == Tail || ProtocolBase::verify(data); }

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
    Kind kind_;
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

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}
