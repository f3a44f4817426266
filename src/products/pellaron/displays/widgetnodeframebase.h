#pragma once

#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zlabel.h"
#include "device_link/system/pellaronrole.h"
#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/linklosswatch.h"
#include "products/pellaron/displays/takerecords.h"
#include "products/pellaron/displays/widgetnodeframecommon.h"
#include "products/pellaron/displays/widgetnodetile.h"

#include <QLabel>
#include <QList>
#include <QMap>
#include <QSharedPointer>

namespace Pellaron {

// The window of a UWB frame that lists nodes: WidgetNodeFrameCommon's
// layout with one tile (WNode, a WidgetNodeBase) per node ever seen, keyed
// by role and id and standing in the order role x 256 + id.
//
// Pulled by the data refresh: updateData() takes every record the decoder
// queued since the last pass and shows them (see updateData). An instance
// supplies:
// - Data, the decoder's record of one frame, with systemTime (ms, 0 when the
//   frame carries none), localTime (ms since midnight), rawData (the frame),
//   nodes (a list of WNode::Node_t); the sender's role and id are bytes 4
//   and 5 of rawData unless the window overrides senderKeyOf;
// - takeAllDatas(): every queued record, leaving the decoder's queue empty;
// - as far as it has header rows, clearLabelData() and updateLabelData().
// When the serial port closes (the user closed it, the device was unplugged
// or its line hung up) every light goes grey, and the frames received before
// that light none when they are shown, until the port opens again or a
// replay starts (LinkLossWatch).
// GUI thread only.
template <typename WNode, typename Data>
class WidgetNodeFrameBase : public WidgetNodeFrameCommon
{
public:
    using Record = QSharedPointer<Data>;
    using Node_t = typename WNode::Node_t;
    using TileData = typename WNode::Data;

    WidgetNodeFrameBase(const QSize& nodeSize, const QString& name, DataResourceItem* item, QWidget* parent)
        : WidgetNodeFrameCommon(nodeSize, name, item, parent)
    {
        // The default tile size was chosen for a Latin font at the desktop's
        // usual size; a larger font (a large desktop font, a CJK one with
        // taller lines) needs more, or lines are cut at the tile's edges. A
        // tile with every line filled tells what it needs.
        WNode probe(this);
        fillProbe(&probe);
        fitDefaultTileSize(&probe);
    }

    QWidget* makeProbeTile() override
    {
        auto* probe = new WNode(this);
        fillProbe(probe);
        return probe;
    }

    // One refresh pass:
    // - cleared since the last pass: the raw pane, the header rows and every
    //   tile go, the records taken are dropped;
    // - otherwise every record, oldest first, adds its time line and frame in
    //   hex to the raw pane (one append per pass) and its nodes' entries to
    //   their tiles (made for nodes not seen before); the newest record sets
    //   the node count, the sender and the header rows; each tile with
    //   entries shows "Changed" and its newest entry, every other tile loses
    //   "Changed"; the tiles of the newest record's nodes are lit green,
    //   unless the port was lost since (LinkLossWatch::isHeld).
    void updateData() override
    {
        const QList<Record> records = takeAllDatas();
        if (isDataCleared()) {
            clearAll();
            return;
        }
        if (records.isEmpty())
            return;

        // A buffer kept from pass to pass: a full queue makes a text of
        // about 1.6 MB, which would otherwise be mapped and faulted in anew.
        QString& text = rawText_;
        text.resize(0);
        text.reserve(estimatedTextSize(records));
        const TimeLineWords words = timeLineWords();
        for (const Record& record : records) {
            const QString line = timeLine(record->systemTime, record->localTime, words);
            appendRawRecord(text, line, record->rawData);
            for (const Node_t& node : record->nodes) {
                if (WNode* tile = tileFor(WNode::keyOf(node)))
                    tile->pendingDatas_.append(TileData{line, node});
            }
        }
        const Data& newest = *records.last();
        nodeCountLabel_->setText(QString::number(newest.nodes.size()));
        const NodeKey sender = senderKeyOf(newest);
        roleIdLabel_->setText(roleIdText(Role(quint8(sender.role)), sender.id));
        updateLabelData(newest);
        rawTextEdit_->appendPlainText(text);
        if (text.capacity() > kKeptTextCapacity)
            text = QString();

        for (const auto& ofRole : qAsConst(nodeWidgets_)) {
            for (WNode* each : ofRole) {
                flush(each);
                each->setLit(false);
            }
        }
        if (linkWatch_->isHeld())
            return;
        for (const Node_t& node : newest.nodes) {
            if (WNode* lit = tile(WNode::keyOf(node)))
                lit->setLit(true);
        }
    }

    // Every record the decoder queued since the last call, oldest first.
    virtual QList<Record> takeAllDatas() = 0;
    // Empties the values of the instance's header rows.
    virtual void clearLabelData() {}
    // Shows a record in the instance's header rows.
    virtual void updateLabelData(const Data& record) { Q_UNUSED(record) }

    // The tile of a node, or null.
    WNode* tile(NodeKey key) const { return nodeWidgets_.value(key.role).value(key.id, nullptr); }
    WNode* tile(qint8 role, quint8 id) const { return tile(NodeKey{role, id}); }
    int tileCount() const { return tileCount_; }

protected:
    // The node that sent the record: bytes 4 (role) and 5 (id) of the frame.
    virtual NodeKey senderKeyOf(const Data& record) const
    {
        const QByteArray& frame = record.rawData;
        return frame.size() > 5 ? NodeKey{qint8(frame.at(4)), quint8(frame.at(5))} : NodeKey{};
    }

    QMap<qint8, QMap<quint8, WNode*>> nodeWidgets_;

private:
    // Every line of the tile filled: the widest role and id, a time line
    // with a system time, a 0 in every empty value.
    static void fillProbe(WNode* probe)
    {
        probe->setRoleIdText(roleIdText(kRoleMonitor, 255));
        probe->setModified(true, timeLine(86399999u, 86399999));
        for (QLabel* label : probe->template findChildren<QLabel*>()) {
            if (label->text().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull())
                label->setText(QStringLiteral("0"));
        }
        probe->ensurePolished();
    }

    static int estimatedTextSize(const QList<Record>& records)
    {
        qint64 size = 0;
        for (const Record& record : records)
            size += 48 + 3 * qint64(record->rawData.size());
        return int(qMin<qint64>(size, 1 << 28));
    }

    // The node's tile, made when the node is new; null beyond the bound.
    WNode* tileFor(NodeKey key)
    {
        auto& ofRole = nodeWidgets_[key.role];
        const auto found = ofRole.constFind(key.id);
        if (found != ofRole.constEnd())
            return found.value();
        if (!canAddTile(tileCount_))
            return nullptr;
        auto* created = new WNode(this);
        ofRole.insert(key.id, created);
        ++tileCount_;
        insertTile(int(key.role) * 256 + int(key.id), created);
        return created;
    }

    void flush(WNode* node)
    {
        if (node->pendingDatas_.isEmpty()) {
            node->setModified(false, QString());
            return;
        }
        const TileData& last = node->pendingDatas_.last();
        node->setModified(true, last.line);
        const NodeKey key = WNode::keyOf(last.node);
        node->setRoleIdText(roleIdText(Role(quint8(key.role)), key.id));
        node->handleFlush(node->pendingDatas_);
        node->pendingDatas_.clear();
    }

    void putOutLights()
    {
        for (const auto& ofRole : qAsConst(nodeWidgets_)) {
            for (WNode* each : ofRole)
                each->setLit(false);
        }
    }

    void clearAll()
    {
        rawTextEdit_->clear();
        clearLabelData();
        for (const auto& ofRole : qAsConst(nodeWidgets_))
            qDeleteAll(ofRole);
        nodeWidgets_.clear();
        tileCount_ = 0;
        handleTilesDeleted();
    }

    // The largest raw text buffer kept for the next pass, in characters.
    static constexpr int kKeptTextCapacity = 4 << 20;

    LinkLossWatch* watchLink()
    {
        auto* watch = new LinkLossWatch(this);
        QObject::connect(watch, &LinkLossWatch::lost, this, [this] { putOutLights(); });
        return watch;
    }

    int tileCount_ = 0;
    QString rawText_;
    LinkLossWatch* linkWatch_ = watchLink();
};

} // namespace Pellaron
