#pragma once

#include "ModelView/View/Resource/datawidgetbase.h"
#include "device_link/serial/zserialportinterface.h"

#include <QPointer>

class FixedSplitter;
class PlainTextEditWithFile;
class QPlainTextEdit;
class QPushButton;

namespace CustomizeProtocol {

class GeneralProtocol;

// The data window of a customized protocol: on the left the received frames
// (protocols that read) and the frame composed for sending with its Send
// button (protocols that write), on the right the widgets of the protocol's
// item tree, then the panes the scripts add.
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
    // Composes the frame to send from the item widgets and shows it.
    void updateDataForWriteFromUi();

    void handleConnectionStatusChanged(bool connected) override;

    GeneralProtocol* protocol() const { return protocol_; }
    PlainTextEditWithFile* receivedView() const { return receivedView_; }
    QPlainTextEdit* writeView() const { return writeView_; }
    QPushButton* sendButton() const { return sendButton_; }

private:
    void send();

    GeneralProtocol* protocol_;
    FixedSplitter* splitter_ = nullptr;
    PlainTextEditWithFile* receivedView_ = nullptr;
    QPlainTextEdit* writeView_ = nullptr;
    QPushButton* sendButton_ = nullptr;
};

} // namespace CustomizeProtocol
