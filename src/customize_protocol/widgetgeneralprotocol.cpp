/*
 * Shows the frames of one protocol beside its item tree and, for a protocol that writes, composes,
 * sends and saves frames. An edit in the tree reaches updateDataForWriteFromUi, which puts the
 * composed frame into writeView_ as hex text and keeps the refused values in refusals_. send and
 * takeSnapshot work from that text, so the view is the state they share. The parts for reading and
 * writing are built only when the root asks for them, and the methods test the pointers before
 * using them.
 */
#include "customize_protocol/widgetgeneralprotocol.h"

#include "common/widgets/fixedsplitter.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zfont.h"
#include "common/widgets/zwraplabel.h"
#include "common/zalgo.h"
#include "common/zlog.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/widgetmultisend.h"
#include "customize_protocol/widgetsinglesend.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace CustomizeProtocol {

namespace {

QScrollArea* borderlessScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("QAbstractScrollArea_WithoutBorder"));
    // Lets the content grow with the area; scroll bars appear only when the area is smaller than
    // the content's minimum.
    area->setWidgetResizable(true);
    return area;
}

} // namespace

WidgetGeneralProtocol::WidgetGeneralProtocol(GeneralProtocol* protocol, QWidget* parent)
    : DataWidgetBase(parent)
    , protocol_(protocol)
{
    RootItem* root = protocol_->rootItem();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new FixedSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter_);

    QScrollArea* framesArea = borderlessScrollArea(splitter_);
    // Kept for takeSnapshot, which scrolls this area to the new panel.
    framesArea_ = framesArea;
    // Room for a frame line of 16 bytes.
    framesArea->setMinimumWidth(fontWidth(monospaceFont(), 52));
    auto* inner = new FixedSplitter(Qt::Vertical, framesArea);
    framesArea->setWidget(inner);
    splitter_->addWidget(framesArea);

    auto* views = new QWidget(inner);
    auto* viewsLayout = new QVBoxLayout(views);
    // Reading and writing are tested separately, so a protocol that does both gets both views, the
    // received frames on top.
    if (root->isForRead()) {
        receivedView_ = new PlainTextEditWithFile(views);
        receivedView_->setPlaceholderText(tr("data received"));
        viewsLayout->addWidget(receivedView_);
    }
    if (root->isForWrite()) {
        writeView_ = new QPlainTextEdit(views);
        // The text must stay as composed, since send() turns it back into bytes.
        writeView_->setReadOnly(true);
        writeView_->setFont(monospaceFont());
        writeView_->setPlaceholderText(tr("data for write"));
        // A frame of up to about 100 bytes shows whole; the rest of the
        // height goes to the received frames and the snapshots.
        writeView_->setMaximumHeight(writeView_->fontMetrics().lineSpacing() * kWriteViewLines +
                                     2 * writeView_->frameWidth() +
                                     2 * int(writeView_->document()->documentMargin()));
        viewsLayout->addWidget(writeView_);
        // It names the typed values it refuses, of any length.
        refusalLabel_ = new ZWrapLabel(views);
        refusalLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        refusalLabel_->hide();
        viewsLayout->addWidget(refusalLabel_);
    }
    inner->addWidget(views);

    if (root->isForWrite()) {
        auto* sendPane = new QWidget(inner);
        auto* sendLayout = new QVBoxLayout(sendPane);
        auto* row = new QHBoxLayout;
        sendButton_ = new QPushButton(tr("Send"), sendPane);
        snapshotButton_ = new QPushButton(tr("Snapshoot"), sendPane);
        row->addWidget(sendButton_);
        row->addStretch();
        row->addWidget(snapshotButton_);
        sendLayout->addLayout(row);
        // Stays null when there is no assistant to take a port from.
        ZSerialPort* port = ZUiSerialPortAssistant::me ? ZUiSerialPortAssistant::me->serialPortHandle() : nullptr;
        multiSend_ = new WidgetMultiSend(protocol_, port, sendPane);
        sendLayout->addWidget(multiSend_, 1);
        inner->addWidget(sendPane);
        connect(sendButton_, &QPushButton::clicked, this, [this] {
            // Composes anew before sending, because send() relies on the view's text and on the
            // refusals of the last composition.
            updateDataForWriteFromUi();
            send();
        });
        connect(snapshotButton_, &QPushButton::clicked, this, &WidgetGeneralProtocol::takeSnapshot);
    }

    // The frames pane is wide enough for a line of 16 bytes and for a whole
    // snapshot panel.
    framesArea->setMinimumWidth(qMax(framesArea->minimumWidth(),
                                     inner->minimumSizeHint().width() + 2 * framesArea->frameWidth() +
                                         style()->pixelMetric(QStyle::PM_ScrollBarExtent)));

    root->generateGui();
    splitter_->addWidget(root->widget());
    // Connected after the tree is built, so signals emitted while building it compose nothing. The
    // view stays empty until the first edit or click on Send.
    connect(root, &RootItem::uiChanged, this, &WidgetGeneralProtocol::updateDataForWriteFromUi);
    // Called directly to give the Send button its starting state; otherwise it would stay enabled
    // until the connection next changes.
    handleConnectionStatusChanged(isConnected());
}

void WidgetGeneralProtocol::updateData()
{
    protocol_->updateGuiFromReceived();
}

void WidgetGeneralProtocol::appendReceivedData(const QString& line)
{
    // Null for a protocol that does not read; the line is then dropped.
    if (receivedView_)
        receivedView_->appendPlainText(line);
}

void WidgetGeneralProtocol::addScriptWidget(QWidget* widget)
{
    QScrollArea* area = borderlessScrollArea(splitter_);
    // The scroll area takes ownership of the widget, so the caller must not delete it afterwards
    // by way of another owner.
    area->setWidget(widget);
    // Never narrower than the widget needs: a wide item tree beside it
    // would squeeze it to a sliver.
    area->setMinimumWidth(qMax(widget->minimumWidth(), widget->minimumSizeHint().width()) +
                          area->verticalScrollBar()->sizeHint().width());
    splitter_->addWidget(area);
}

void WidgetGeneralProtocol::updateDataForWriteFromUi()
{
    // Null for a protocol that does not write. refusalLabel_ is built together with the view, so
    // this one test covers both.
    if (!writeView_)
        return;
    // Laying the text out again costs more than composing it; an unchanged
    // frame keeps the view (and the user's cursor in it) as it is.
    const QByteArray frame = protocol_->updateDataFromGui(&refusals_);
    // A refused value empties the view, so no earlier frame is left there to be mistaken for the
    // current input or saved as a snapshot.
    const QString text = refusals_.isEmpty() ? ZAlgo::HexToString(frame) : QString();
    if (text != writeView_->toPlainText())
        writeView_->setPlainText(text);
    refusalLabel_->setText(refusals_.join(QLatin1Char('\n')));
    // Runs on every composition, even when the text is unchanged, so the label disappears as soon
    // as the last refused value is corrected.
    refusalLabel_->setVisible(!refusals_.isEmpty());
}

void WidgetGeneralProtocol::send()
{
    if (!writeView_)
        return;
    // These are the refusals of the last composition; send() does not compose by itself.
    if (!refusals_.isEmpty()) {
        zWarning().noquote() << QStringLiteral("%1: the frame was not sent, a value does not fit its field: %2")
                                    .arg(protocol_->name(), refusals_.join(QStringLiteral("; ")));
        return;
    }
    // Reads the bytes back from the hex text, so what goes out is what the view shows.
    const QByteArray bytes = ZAlgo::StringToHex(writeView_->toPlainText());
    if (!sendData(bytes)) {
        zWarning().noquote() << notSentText(protocol_->name(), QString());
        return;
    }
    // Reached only after sendData has succeeded, so the items are refreshed from a frame that was
    // handed over, not from one that failed.
    protocol_->updateGuiForWrite(bytes);
}

void WidgetGeneralProtocol::takeSnapshot()
{
    // The view is empty before the first composition and after a refused one; neither gives a
    // snapshot.
    if (!writeView_ || writeView_->toPlainText().isEmpty())
        return;
    SnapshotData data;
    data.name = QStringLiteral("unnamed");
    data.content = writeView_->toPlainText();
    // The content comes from the hex view, so it has to be marked as hex digits rather than plain
    // text.
    data.hex = true;
    data.period = 20;
    data.showDetails = true;
    // The panel is also the context object of the queued call below: if it is deleted first, Qt
    // drops the call and the captured pointer is not used.
    WidgetSingleSend* panel = multiSend_->addNewItemManual(data);
    // After the list has scrolled to it in its own area (queued first).
    QTimer::singleShot(0, panel, [this, panel] { framesArea_->ensureWidgetVisible(panel); });
}

QString WidgetGeneralProtocol::notSentText(const QString& protocolName, const QString& sender)
{
    // An empty sender means the frame of this widget: protocol "P" gives "P: the frame was not
    // sent, ...", and with sender "a" it reads "P: snapshot "a" was not sent, ...".
    const QString what = sender.isEmpty() ? QStringLiteral("the frame") : QStringLiteral("snapshot \"%1\"").arg(sender);
    return QStringLiteral("%1: %2 was not sent, the serial port is not open").arg(protocolName, what);
}

void WidgetGeneralProtocol::handleConnectionStatusChanged(bool connected)
{
    // Only a protocol that writes has the button.
    if (sendButton_)
        sendButton_->setEnabled(connected);
}

} // namespace CustomizeProtocol
