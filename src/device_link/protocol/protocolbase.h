#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class HidedFeature;
class ModelManager;

// Base of every frame decoder. It tells the frame extraction how to find and
// check a frame in the byte stream (header, tail, fixed or self-described
// length, checksum), registers the protocol for reading, and hands every
// verified frame to the decoder (updateData).
//
// Protocol objects live in the GUI thread; updateLength and verify run in the
// frame-extraction thread, updateData with generateStaticResource and
// handleData in the frame-processing thread. Decoders take a frame's length
// from the frame they are given, not from length_, which the extraction
// rewrites for the next candidate.
//
// A decoder may be deleted while frames stream to it: every class that can
// be instantiated lets go of the frame pipeline first thing in its own
// destructor (withdrawFromReading()), before any of its members go, whatever
// deletes it and whenever.
class ProtocolBase : public QObject
{
    Q_OBJECT
public:
    // Feature code that adds diagnostic values to decoders and their windows;
    // read once when a protocol object is made.
    static const QString kDiagnosticsFeatureCode;
    // Feature code that keeps protocols switched off in the reading registry.
    static const QString kKeepUsedProtocolsFeatureCode;

    ProtocolBase(const QString& name, QObject* parent = nullptr);
    // Leaves the reading registry and drops the queued frames in any case.
    // A protocol still in the pipeline here had its subclass's members used
    // by a pass while they went: that is logged as the fault it is.
    ~ProtocolBase() override;

    bool isFixedLength() const { return isFixedLength_; }
    int length() const { return length_; }
    int minLength() const { return minLength_; }
    int shortestLength() const { return shortestLength_; }
    const QByteArray& header() const { return header_; }
    const QByteArray& tail() const { return tail_; }
    const QString& name() const { return name_; }
    const QStringList& exportHeaders() const { return exportHeaders_; }
    bool isUsingForRead() const { return isUsingForRead_; }
    bool isStaticResourceGenerated() const { return isStaticResourceGenerated_; }
    bool isDiagnosticsEnabled() const { return isDiagnosticsEnabled_; }
    ModelManager* modelManager() const { return modelManager_; }

    // Registers (on) or unregisters (off) the protocol for reading. GUI
    // thread. A protocol without header bytes is refused (logged).
    // Registering a protocol of an exclusive reading group takes the other
    // members of the group out first (see exclusiveReadingGroup_).
    void setIsUsingForRead(bool on);
    // While kept, the protocol stays in the reading registry whatever
    // switches it off (the end of a request, a protocol switch): an answer
    // may still come that no request waits for any more (a late answer).
    // The end of the keep takes it out unless it is registered. GUI thread.
    void setKeptForReading(bool kept);
    bool isKeptForReading() const { return keptForReading_; }
    // The protocols registered for reading, in order of registration.
    static QList<ProtocolBase*> allUsedProtocols();
    // Whether any protocol is registered for reading; any thread, without
    // waiting for a running extraction pass.
    static bool isAnyUsedForRead() { return usedForReadCount_.load() > 0; }

    // One verified frame to the decoder: publishes into the current model,
    // makes the static resources before the first frame, decodes, and emits
    // dataParseFinished when asked to. Frame-processing thread.
    void updateData(const QByteArray& frame);

    // Whether the length of the frame starting at data (available bytes from
    // there to the end of the buffer) is known; may set length_. The default
    // suits fixed-length frames: true, nothing changed.
    virtual bool updateLength(const char* data, unsigned long available);
    // Whether the length_ bytes at data form a good frame. Default: the 8-bit
    // sum of all bytes but the last equals the last.
    virtual bool verify(const char* data);
    // Makes the decoder's fixed model items; runs once, before the first frame.
    virtual void generateStaticResource();
    // The decoder proper.
    virtual void handleData(const QByteArray& frame) = 0;

signals:
    void dataParseFinished();

public:
    // What the extraction needs; subclasses set them in their constructors.
    bool isFixedLength_ = true; // false: the frame ends with tail_
    int length_ = 0;            // length of the current frame
    int minLength_ = 0;         // smallest acceptable measured length
    // No frame of the protocol is shorter: a candidate whose length, read
    // from its frame or measured up to its tail, is below it is no frame. It
    // is not verified and nothing is kept for it. A decoder whose frames
    // need a known number of bytes (header, length field, check) sets it.
    int shortestLength_ = 1;
    QByteArray header_;
    QByteArray tail_;
    // Request/reply protocols of different products whose replies share a
    // header (the parameter frames 54 00 of the UWB node and of the
    // angle-of-arrival node) name one group here: at most one member is
    // registered for reading at a time, whatever keeps protocols listed, so
    // that a reply is decoded once, by the protocol that asked for it.
    // Empty: no group.
    QString exclusiveReadingGroup_;

protected:
    // Leaves the frame pipeline for good: leaves the reading registry,
    // whatever keeps protocols listed, once a running extraction pass is
    // over; drops the frames queued for decoding and waits until a frame
    // being decoded is done, giving up what the decoder waits for in other
    // threads meanwhile (see ProtocolDataProcessor::dropFramesOf). The caller
    // runs nothing else while it waits. The first statement of the
    // destructor of every class that can be instantiated.
    void withdrawFromReading();

    ModelManager* modelManager_ = nullptr; // frame-processing thread only

private:
    bool isUsingForRead_ = false;
    bool keptForReading_ = false;
    bool isStaticResourceGenerated_ = false; // frame-processing thread only
    bool withdrawn_ = false;                 // withdrawFromReading() has run

public:
    QString name_;
    QStringList exportHeaders_;       // column titles of the export sheet
    bool emitParseFinished_ = false;  // emit dataParseFinished after each frame
    bool isDiagnosticsEnabled_ = false;

private:
    friend class ProtocolFrameExtraction;

    // withdrawFromReading(); whether the protocol was registered, had frames
    // queued or was being decoded.
    bool withdraw();
    static void ensureKeepFeature();
    // Into the reading registry (the other members of its exclusive group
    // out); registryMutex_ held.
    void listLocked();

    // The reading registry. Changed in the GUI thread; the extraction holds
    // the lock while a pass uses the registered protocols, so a protocol
    // cannot be destroyed under a running pass.
    static QMutex registryMutex_;
    static QList<ProtocolBase*> allUsedProtocols_;
    // The size of allUsedProtocols_, set with each change of it.
    static std::atomic<int> usedForReadCount_;
    static HidedFeature* keepUsedProtocolsFeature;
};

// Writes the 8-bit sum of bytes 0 to 30 of a 32-byte command frame into byte
// 31 and logs the full sum.
void updateFrameCheckSum(char (&frame)[32]);
void updateFrameCheckSum(quint8 (&frame)[32]);
