#pragma once

#include "customize_protocol/pureblockitem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <utility>

namespace CustomizeProtocol {

class GeneralProtocol;

// The top block of a protocol's item tree. It knows its protocol, announces
// every edit of the write widgets with uiChanged, and holds what the walks
// need of the frame in hand: the receive time of the newest frame of the
// latest refresh, and the sizes of the frames being decoded and shown.
class RootItem : public QObject, public PureBlockItem
{
    Q_OBJECT
public:
    // An empty block without parent, name or QObject parent.
    explicit RootItem(GeneralProtocol* protocol);
    // Deletes the root's widget while no window holds it.
    ~RootItem() override;

    // A plain widget holding the splitter; the protocol's window places it.
    void generateGui() override;

    QString protocolName() const;
    bool isForRead() const;
    bool isForWrite() const;
    GeneralProtocol* protocol() const { return protocol_; }

    // The byte counts of the frame being decoded (frame-processing thread,
    // under the protocol's mutex) and of the sent frame being shown (GUI
    // thread); set by the protocol before each walk.
    int receivedFrameSize() const { return receivedFrameSize_; }
    void setReceivedFrameSize(int size) { receivedFrameSize_ = size; }
    int sentFrameSize() const { return sentFrameSize_; }
    void setSentFrameSize(int size) { sentFrameSize_ = size; }

    // "HH:mm:ss.zzz" of the frame being decoded (frame-processing thread,
    // under the protocol's mutex); set by the protocol before each walk.
    const QString& receivedFrameTime() const { return receivedFrameTime_; }
    void setReceivedFrameTime(const QString& time) { receivedFrameTime_ = time; }

    // "HH:mm:ss.zzz" of the newest frame of the latest refresh; guarded by
    // the protocol's mutex.
    QString receivedTime_;

    // The id blocks that decoding may make in the whole tree (nested groups
    // multiply the limit of each item).
    static constexpr int kIdBlocksLimit = 4096;
    // False, with one warning, once the tree holds kIdBlocksLimit blocks
    // made while decoding. Frame-processing thread, under the protocol's
    // mutex, as countIdBlock.
    bool mayMakeIdBlock();

    // The values refused while the frame to send is composed (GUI thread):
    // the items tell them, the protocol takes them after the walk.
    void refuseValues(const QStringList& refusals) { refusals_ += refusals; }
    QStringList takeRefusals() { return std::exchange(refusals_, QStringList()); }
    void countIdBlock() { ++idBlockCount_; }
    int idBlockCount() const { return idBlockCount_; }

signals:
    void uiChanged();

private:
    GeneralProtocol* protocol_;
    QPointer<QWidget> widgetGuard_;
    QString receivedFrameTime_;
    int receivedFrameSize_ = 0;
    int sentFrameSize_ = 0;
    int idBlockCount_ = 0;
    QStringList refusals_;
    bool idBlocksLimitWarned_ = false;
};

} // namespace CustomizeProtocol
