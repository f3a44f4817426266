#pragma once

#include "ModelView/View/Resource/datawidgetbase.h"
#include "device_link/serial/zserialportinterface.h"

#include <QPointer>

class FixedSplitter;
class PlainTextEditWithFile;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace CustomizeProtocol {

class GeneralProtocol;
class WidgetMultiSend;

// The data window of a customized protocol: on the left the received frames
// (protocols that read) and, for protocols that write, the frame composed
// for sending with its Send button and the saved send snapshots below; on
// the right the widgets of the protocol's item tree, then the panes the
// scripts add.
class WidgetGeneralProtocol : public DataWidgetBase, public ZSerialPortInterface
{
    Q_OBJECT
public:
    WidgetGeneralProtocol(GeneralProtocol* protocol, QWidget* parent = nullptr);

    // The data refresh: hands the frames decoded since the last refresh to
    // the window.
    void updateData() override;
    // Received frames, each as its time line and its bytes.
    void appendReceivedData(const QString& line);
    // Appends a widget of the scripts as a further pane.
    void addScriptWidget(QWidget* widget);
    // Composes the frame to send from the item widgets and shows it; while
    // a typed value does not fit its field the view stays empty and the
    // refusals are shown below it.
    void updateDataForWriteFromUi();

    // Sends the "data for write" bytes and has the item tree show them.
    // With the port closed, or a typed value refused, nothing is sent,
    // nothing is shown as sent and the log says so.
    void send();
    // Adds a send snapshot of the "data for write" text (nothing while it
    // is empty), opens its name editor and scrolls it into sight.
    void takeSnapshot();

    void handleConnectionStatusChanged(bool connected) override;

    GeneralProtocol* protocol() const { return protocol_; }
    PlainTextEditWithFile* receivedView() const { return receivedView_; }
    QPlainTextEdit* writeView() const { return writeView_; }
    // Tells the typed values that do not fit their fields; hidden while
    // there are none.
    QLabel* refusalLabel() const { return refusalLabel_; }
    QPushButton* sendButton() const { return sendButton_; }
    QPushButton* snapshotButton() const { return snapshotButton_; }
    WidgetMultiSend* multiSend() const { return multiSend_; }

    // What the log says when a send finds the port closed; the sender is
    // the snapshot's name (empty for the Send button).
    static QString notSentText(const QString& protocolName, const QString& sender);

    // Text lines the "data for write" view shows at once.
    static constexpr int kWriteViewLines = 4;

private:
    GeneralProtocol* protocol_;
    FixedSplitter* splitter_ = nullptr;
    QScrollArea* framesArea_ = nullptr;
    PlainTextEditWithFile* receivedView_ = nullptr;
    QPlainTextEdit* writeView_ = nullptr;
    QLabel* refusalLabel_ = nullptr;
    QStringList refusals_; // of the frame last composed
    QPushButton* sendButton_ = nullptr;
    QPushButton* snapshotButton_ = nullptr;
    WidgetMultiSend* multiSend_ = nullptr;
};

} // namespace CustomizeProtocol
