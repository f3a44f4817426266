#pragma once

#include "../protocols/uwbtestsupport.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zlabel.h"
#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/widgetvector3d.h"

#include <QLabel>
#include <QPointer>

#include <atomic>

// Counts the frames a decoder has handled (in the frame-processing thread)
// and waits for them.
class FrameCounter
{
public:
    explicit FrameCounter(ProtocolBase* decoder)
    {
        decoder->emitParseFinished_ = true;
        connection_ = QObject::connect(decoder, &ProtocolBase::dataParseFinished, decoder, [this] { ++count_; },
                                       Qt::DirectConnection);
    }
    ~FrameCounter() { QObject::disconnect(connection_); }

    int count() const { return count_; }
    // Waits (serving events) until count() is at least n.
    bool waitFor(int n, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (count_ < n && clock.elapsed() < timeoutMs)
            QTest::qWait(2);
        return count_ >= n;
    }

private:
    std::atomic<int> count_{0};
    QMetaObject::Connection connection_;
};

// Sends the frames through the pipeline's device at once and waits until
// the decoder has handled them.
inline bool streamFrames(UwbPipeline* pipeline, FrameCounter* counter, const QList<QByteArray>& frames)
{
    const int target = counter->count() + frames.size();
    QByteArray bytes;
    for (const QByteArray& frame : frames)
        bytes += frame;
    return pipeline->send(bytes) && counter->waitFor(target);
}

// A node frame with bytes 4 and 5 (the sender's role and id) set and its
// checksum made again.
inline QByteArray withSender(QByteArray frame, int role, int id)
{
    frame[4] = char(role);
    frame[5] = char(id);
    frame.chop(1);
    return withSum(frame);
}

inline QString valueOf(const ZLabel* label)
{
    return label ? label->valueLabel()->text() : QStringLiteral("<none>");
}

inline QStringList valuesOf(const Pellaron::WidgetVector3D* row)
{
    return {valueOf(row->xLabel()), valueOf(row->yLabel()), valueOf(row->zLabel())};
}

inline QStringList valuesOf(const Pellaron::WidgetArray* array)
{
    QStringList texts;
    for (int i = 0; i < array->count(); ++i)
        texts << valueOf(array->label(i));
    return texts;
}

inline DataResourceItem* dataItem(ModelManager* model, const QString& protocolName)
{
    return qobject_cast<DataResourceItem*>(findResource(model, ResourceType::Data, protocolName, "data"));
}

// The window the factory of the protocol's Data resource "data" makes
// (owned by the caller); null when there is none, it is not a Window or it
// was not made hidden.
template <typename Window>
Window* makeFrameWindow(ModelManager* model, const QString& protocolName)
{
    DataResourceItem* item = dataItem(model, protocolName);
    if (!item || !item->widgetFactory())
        return nullptr;
    DataWidgetBase* widget = item->widgetFactory()->createWidget(item, nullptr);
    if (widget && widget->isVisible()) {
        delete widget;
        return nullptr;
    }
    auto* window = qobject_cast<Window*>(widget);
    if (!window)
        delete widget;
    return window;
}

// What a raw pane shows of one frame: "[<line>]", the frame in hex; the
// frames one under the other, without an empty line between them.
inline QString rawBlock(const QString& line, const QByteArray& frame)
{
    return "[" + line + "]\n" + QString::fromLatin1(frame.toHex(' '));
}
inline QString rawBlocks(const QStringList& blocks)
{
    return blocks.join(QLatin1Char('\n'));
}

// The text of the raw pane's file (what the view shows, each line ended by
// a new line).
inline QString fileText(PlainTextEditWithFile* pane)
{
    pane->fileSizeMB(); // flushes
    QFile file(pane->temporaryFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The shown texts of a tile that are cut (narrower than the text) or stand
// partly outside the tile, one per line; empty when every text is whole.
inline QString cutTexts(QWidget* tile)
{
    QStringList cut;
    for (QLabel* label : tile->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect place(label->mapTo(tile, QPoint(0, 0)), label->size());
        if (!tile->rect().contains(place) || label->width() < label->minimumSizeHint().width())
            cut << QStringLiteral("%1: %2 x %3 at %4, %5 in %6 x %7, needs %8")
                       .arg(label->text())
                       .arg(place.width())
                       .arg(place.height())
                       .arg(place.x())
                       .arg(place.y())
                       .arg(tile->width())
                       .arg(tile->height())
                       .arg(label->minimumSizeHint().width());
    }
    return cut.join(QLatin1Char('\n'));
}
