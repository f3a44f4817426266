#include "device_link/serial/ztransmitdatawidget_p.h"

#include "common/widgets/zbuttontexteditable.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/ztransmitdatawidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMessageBox>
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
    , hexBox_(new QCheckBox(QStringLiteral("Hex"), owner))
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

    sendButton_->setMinimumWidth(70);
    hexBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hexBox_->setChecked(true);
    timedBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    periodBox_->setRange(1, 100000000);
    periodBox_->setValue(10);
    periodBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    detailsToggle_->setCheckable(true);
    detailsToggle_->setAutoRaise(true);
    detailsToggle_->setFixedWidth(12);
    timer_->setTimerType(Qt::PreciseTimer);

    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sendButton_);
    layout->addWidget(hexBox_);
    layout->addWidget(timedBox_);
    layout->addWidget(periodBox_);
    layout->addWidget(detailsToggle_);

    connect(sendButton_, &QPushButton::clicked, this, &ZTransmitDataWidget_P::send);
    connect(timer_, &QTimer::timeout, this, &ZTransmitDataWidget_P::send);
    connect(timedBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            timer_->start(periodBox_->value());
        else
            timer_->stop();
    });
    connect(periodBox_, &QSpinBox::editingFinished, this, [this] {
        if (timer_->isActive() && timer_->interval() != periodBox_->value())
            timer_->start(periodBox_->value());
    });
    connect(detailsToggle_, &QToolButton::toggled, this, &ZTransmitDataWidget_P::applyDetails);
    detailsToggle_->setChecked(true);

    handleStatusChanged(port_->isOpen());
    connect(port_, &ZSerialPort::statusChanged, this, &ZTransmitDataWidget_P::handleStatusChanged);
}

void ZTransmitDataWidget_P::send()
{
    const QString text = source_ ? source_() : QString();
    QByteArray bytes;
    if (!ZTransmitDataWidget::encodeText(text, hexBox_->isChecked(), &bytes)) {
        // Stop a timed send first, so that no tick comes while the box is up.
        timedBox_->setChecked(false);
        QMessageBox::warning(q_, ZTransmitDataWidget::tr("Error"), ZTransmitDataWidget::hexRefusedMessage(text));
        return;
    }
    port_->write(bytes);
}

void ZTransmitDataWidget_P::applyDetails(bool show)
{
    hexBox_->setVisible(show);
    timedBox_->setVisible(show);
    periodBox_->setVisible(show);
    detailsToggle_->setArrowType(show ? Qt::RightArrow : Qt::LeftArrow);
}

void ZTransmitDataWidget_P::handleStatusChanged(bool isOpen)
{
    if (!isOpen && timedBox_->isCheckable())
        timedBox_->setChecked(false);
    sendButton_->setEnabled(isOpen);
    timedBox_->setEnabled(isOpen);
}
