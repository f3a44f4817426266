/*
 * Builds the send row and connects it. A click and a timer tick both end in send(), which fetches
 * the text and hands it to the shared sendText; the port's status signal enables or disables the
 * controls. No copy of the text or of the port's state is kept here.
 */
#include "device_link/serial/ztransmitdatawidget_p.h"

#include "common/widgets/zbuttontexteditable.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/ztransmitdatawidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

ZTransmitDataWidget_P::ZTransmitDataWidget_P(ZTransmitDataWidget* owner, ZSerialPort* port,
                                             std::function<QString()> source)
    : QObject(owner)
    , q_(owner)
    , source_(std::move(source))
    , port_(port)
    , sendButton_(new ZButtonTextEditable(ZTransmitDataWidget::tr("Send"), owner))
    , hexBox_(new QCheckBox(tr("Hex"), owner))
    , timedBox_(new QCheckBox(ZTransmitDataWidget::tr("Timed Send(ms)"), owner))
    , periodBox_(new QSpinBox(owner))
    , detailsToggle_(new QToolButton(owner))
    , timer_(new QTimer(owner))
{
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    hexBox_->setObjectName(QStringLiteral("hexBox"));
    timedBox_->setObjectName(QStringLiteral("timedBox"));
    periodBox_->setObjectName(QStringLiteral("periodBox"));
    detailsToggle_->setObjectName(QStringLiteral("detailsToggle"));

    // Has to come before the toggle is checked below, because setChecked does nothing on a button
    // that is not yet checkable.
    ZTransmitDataWidget::setUpSendControls(sendButton_, hexBox_, timedBox_, periodBox_, detailsToggle_, timer_);
    hexBox_->setChecked(true);
    // At 10 ms a timed send asks for up to 100 sends a second.
    periodBox_->setValue(10);

    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sendButton_);
    layout->addWidget(hexBox_);
    layout->addWidget(timedBox_);
    layout->addWidget(periodBox_);
    layout->addWidget(detailsToggle_);

    connect(sendButton_, &QPushButton::clicked, this, &ZTransmitDataWidget_P::send);
    connect(timer_, &QTimer::timeout, this, &ZTransmitDataWidget_P::send);
    ZTransmitDataWidget::connectTimedSend(timedBox_, periodBox_, timer_);
    connect(detailsToggle_, &QToolButton::toggled, this, &ZTransmitDataWidget_P::applyDetails);
    // Checked only after the connection is made, so that the signal runs applyDetails and sets the
    // first arrow.
    detailsToggle_->setChecked(true);

    // The signal tells only of later changes, so the state at construction is applied by hand.
    handleStatusChanged(port_->isOpen());
    connect(port_, &ZSerialPort::statusChanged, this, &ZTransmitDataWidget_P::handleStatusChanged);
}

void ZTransmitDataWidget_P::send()
{
    // Text and hex switch are read anew at each send, so a change during a timed send counts from
    // the next tick. Without a source the text is empty.
    ZTransmitDataWidget::sendText(port_, source_ ? source_() : QString(), hexBox_->isChecked(), timedBox_, q_);
}

void ZTransmitDataWidget_P::applyDetails(bool show)
{
    // Changes only what is seen: a timed send goes on and the hex choice still holds while the
    // controls are hidden.
    hexBox_->setVisible(show);
    timedBox_->setVisible(show);
    periodBox_->setVisible(show);
    detailsToggle_->setArrowType(show ? Qt::RightArrow : Qt::LeftArrow);
}

void ZTransmitDataWidget_P::handleStatusChanged(bool isOpen)
{
    ZTransmitDataWidget::applyPortStatus(isOpen, sendButton_, timedBox_);
}
