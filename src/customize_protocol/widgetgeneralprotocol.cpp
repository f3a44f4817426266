#include "customize_protocol/widgetgeneralprotocol.h"

#include "common/widgets/fixedsplitter.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zfont.h"
#include "common/zalgo.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/rootitem.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace CustomizeProtocol {

namespace {

QScrollArea* borderlessScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("QAbstractScrollArea_WithoutBorder"));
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
    // Room for a frame line of 16 bytes.
    framesArea->setMinimumWidth(fontWidth(monospaceFont(), 52));
    auto* inner = new FixedSplitter(Qt::Vertical, framesArea);
    framesArea->setWidget(inner);
    splitter_->addWidget(framesArea);

    auto* views = new QWidget(inner);
    auto* viewsLayout = new QVBoxLayout(views);
    if (root->isForRead()) {
        receivedView_ = new PlainTextEditWithFile(views);
        receivedView_->setPlaceholderText(QStringLiteral("data received"));
        viewsLayout->addWidget(receivedView_);
    }
    if (root->isForWrite()) {
        writeView_ = new QPlainTextEdit(views);
        writeView_->setReadOnly(true);
        writeView_->setFont(monospaceFont());
        writeView_->setPlaceholderText(QStringLiteral("data for write"));
        viewsLayout->addWidget(writeView_);
    }
    inner->addWidget(views);

    if (root->isForWrite()) {
        auto* sendPane = new QWidget(inner);
        auto* sendLayout = new QVBoxLayout(sendPane);
        auto* row = new QHBoxLayout;
        sendButton_ = new QPushButton(QStringLiteral("Send"), sendPane);
        row->addWidget(sendButton_);
        row->addStretch();
        sendLayout->addLayout(row);
        // The saved send snapshots (the "Snapshoot" button beside Send and
        // the panel list below it) go into this pane.
        sendLayout->addStretch(1);
        inner->addWidget(sendPane);
        connect(sendButton_, &QPushButton::clicked, this, [this] {
            updateDataForWriteFromUi();
            send();
        });
    }

    root->generateGui();
    splitter_->addWidget(root->widget());
    connect(root, &RootItem::uiChanged, this, &WidgetGeneralProtocol::updateDataForWriteFromUi);
    handleConnectionStatusChanged(isConnected());
}

void WidgetGeneralProtocol::updateData()
{
    protocol_->updateGuiFromReceived();
}

void WidgetGeneralProtocol::appendReceivedData(const QString& line)
{
    if (receivedView_)
        receivedView_->appendPlainText(line);
}

void WidgetGeneralProtocol::addScriptWidget(QWidget* widget)
{
    QScrollArea* area = borderlessScrollArea(splitter_);
    area->setWidget(widget);
    splitter_->addWidget(area);
}

void WidgetGeneralProtocol::updateDataForWriteFromUi()
{
    if (writeView_)
        writeView_->setPlainText(ZAlgo::HexToString(protocol_->updateDataFromGui()));
}

void WidgetGeneralProtocol::send()
{
    if (!writeView_)
        return;
    const QByteArray bytes = ZAlgo::StringToHex(writeView_->toPlainText());
    sendData(bytes);
    protocol_->updateGuiForWrite(bytes);
}

void WidgetGeneralProtocol::handleConnectionStatusChanged(bool connected)
{
    if (sendButton_)
        sendButton_->setEnabled(connected);
}

} // namespace CustomizeProtocol
