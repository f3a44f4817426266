#pragma once

#include "ModelView/Model/resourcetype.h"
#include "customize_protocol/customizejson.h"
#include "customize_protocol/ratelimitedlog.h"
#include "customize_protocol/receivedframe.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/protocol/protocolbase.h"

#include <QHash>
#include <QJSEngine>
#include <QList>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <memory>

class BaseResourceItem;
class ScriptBase;

namespace CustomizeProtocol {

class FrameLengthItem;
class RootItem;
class VerifyItem;
class WidgetGeneralProtocol;

// The frame decoder built from one protocol description: its "name", its
// "mode" ("read", "write" or "read_write"), the items of its "block" in frame
// order (header, length field, values, check) and optional "scripts".
//
// It takes part in the frame pipeline like any decoder: the extraction finds
// its frames by the header bytes and asks updateLength and verify (thread 2);
// handleData walks the item tree over each frame under mutex_, publishes the
// values and queues the frame for the protocol's window (thread 3); the
// window's refresh hands the queued frames to the tree's widgets (GUI
// thread). The other way, it composes a frame to send from the write widgets.
//
// Frames are always cut by length: the length field's value, or without one
// the length of the items. A length field that reads less than the items
// take is no frame to the extraction. A frame too short for its items that
// reaches handleData all the same is dropped, and nothing thrown while a
// frame is decoded leaves handleData (both reported at most once a second).
//
// The description's scripts are set up when the window is made: one
// JavaScript engine with the console only, moved to the frame-processing
// thread, its modules from inside the protocol folder. They run for every
// decoded frame once the frame's lock is released, each call within its
// time budget.
class GeneralProtocol : public ProtocolBase, public DataExportObserver
{
    Q_OBJECT
public:
    enum Mode : int { kRead = 0, kWrite = 1, kReadWrite = 2 };
    // Frames kept for a window that is not refreshed; the newest are kept.
    static constexpr int kReceivedFramesLimit = 1000;

    // Builds the protocol from its description. Throws ParseException or the
    // JSON library's exceptions for a malformed description.
    GeneralProtocol(const Json& description, QObject* parent);
    ~GeneralProtocol() override;

    // Places one top-level item: the header, length field and check itself,
    // every other kind through the root block.
    void parse(const Json& item);
    // Sets the protocol length, and the shortest frame, to the items'
    // length; returns it.
    int finishParse();

    bool updateLength(const char* data, unsigned long available) override;
    bool verify(const char* data) override;
    void generateStaticResource() override;
    void handleData(const QByteArray& frame) override;
    QList<QVariant> handleExportValues() override;

    // Creates the protocol's Data resource "data" in the current model once.
    void generateGui();
    // Called by the window factory right after it made the protocol's window.
    void setWidget(WidgetGeneralProtocol* widget);
    // Hands the frames decoded since the last refresh to the window and the
    // item tree. GUI thread, from the window's refresh.
    void updateGuiFromReceived();
    // Has the item tree show a sent frame in its write widgets.
    void updateGuiForWrite(const QByteArray& frame);
    // Composes the frame to send: the items' bytes, then the length field and
    // the check. Empty when a typed value does not fit its field or the
    // frame is longer than its length field can hold: then what is said of
    // each goes to refused (when given).
    QByteArray updateDataFromGui(QStringList* refused = nullptr);

    // Sets a global property of the scripts (GUI thread).
    void setGlobalProperty(const QString& name, const QVariant& value);

    int mode() const { return mode_; }
    QString modeText() const;
    RootItem* rootItem() const { return rootItem_.get(); }
    FrameLengthItem* frameLengthItem() const { return frameLengthItem_; }
    VerifyItem* verifyItem() const { return verifyItem_; }
    WidgetGeneralProtocol* widget() const;
    // Guards the decoding walk, the item tree (decoding adds the blocks of
    // new ids) and what was decoded since the last refresh. GUI-thread code
    // that walks blocks outside the protocol's own walks takes it.
    QMutex* decodingMutex() const { return &mutex_; }
    // The library the protocol's items were resolved against.
    const Json& itemsLib() const { return itemsLib_; }

    // The scripts' engine (made by the set-up; null without scripts or once
    // it is gone with its thread), the view of the value names and the
    // scripts that run (a copy taken under the protocol's mutex).
    QJSEngine* scriptEngine() const { return engine_; }
    QPlainTextEdit* valueNamesView() const { return valueNamesView_; }
    QList<ScriptBase*> scripts() const;

    // Copies taken under the protocol's mutex.
    BaseResourceItem* dataResource() const;
    int receivedFrameCount() const;
    QHash<QString, QVariant> values() const;

private:
    static QString nameOf(const Json& description);
    // Sets up the scripts of the description (the window exists), once.
    // Throws what the set-up of a module or script throws; the scripts made
    // so far are then in pendingScripts_.
    void initScript();
    // The local time of day as "HH:mm:ss.zzz", made once a millisecond.
    const QString& timeText();
    void appendReceivedFrame(const QByteArray& frame, const QString& time);
    void reportDropped(const char* reason);

    mutable QMutex mutex_;
    std::deque<ReceivedFrame> receivedFrames_; // guarded by mutex_
    bool receivedFramesCapped_ = false;        // guarded by mutex_
    int mode_ = kRead;
    std::unique_ptr<RootItem> rootItem_;
    BaseResourceItem* dataResource_ = nullptr; // guarded by mutex_ once reading
    FrameLengthItem* frameLengthItem_ = nullptr;
    VerifyItem* verifyItem_ = nullptr;
    QList<QVariant> exportValues_;
    QHash<QString, QVariant> values_;
    // Null again once the window is gone.
    QPointer<WidgetGeneralProtocol> widget_;
    QPointer<QPlainTextEdit> valueNamesView_;
    Json scriptsJson_;
    // Moved to the frame-processing thread, which deletes it when it ends.
    QPointer<QJSEngine> engine_;
    // The scripts that run, handed over once all are set up; guarded by
    // mutex_. They run after it is released: a slow script holds back
    // neither the window's refresh nor the inputs.
    QList<ScriptBase*> scripts_;
    QList<ScriptBase*> pendingScripts_; // GUI thread, during the set-up
    bool scriptsSetUp_ = false;
    QMutex globalPropertiesMutex_;
    QHash<QString, QVariant> globalProperties_;

    // What blocks built while decoding resolve and register against.
    Json itemsLib_;
    QStringList decodingVariantNames_;
    QList<ResourceType> decodingResourceTypes_;

    // Frame-processing thread only.
    qint64 timeTextMs_ = -1;
    QString timeText_;
    RateLimitedLog droppedLog_;
    // GUI thread only.
    RateLimitedLog sentShownInPartLog_;
};

} // namespace CustomizeProtocol
