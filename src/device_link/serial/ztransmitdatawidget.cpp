/*
 * Holds the static functions that make up a send row's behaviour, while the widget itself only
 * owns its private object and asks it for the hex state. Text goes through sendText, which encodes
 * it and writes it to the port. A timed send hangs on its check box: checking or unchecking it
 * starts or stops the timer.
 */
#include "device_link/serial/ztransmitdatawidget.h"

#include "common/widgets/zbuttontexteditable.h"
#include "common/zalgo.h"
#include "common/zmessagemanager.h"
#include "device_link/serial/zhexinputfilter.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/ztransmitdatawidget_p.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

ZTransmitDataWidget::ZTransmitDataWidget(ZSerialPort* port, std::function<QString()> source, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    d_ = new ZTransmitDataWidget_P(this, port, std::move(source));
}

ZTransmitDataWidget::~ZTransmitDataWidget()
{
    // The private object is also a QObject child of this widget; deleted here, it leaves the child
    // list, so the base class does not delete it again.
    delete d_;
}

bool ZTransmitDataWidget::isHex() const
{
    return d_->hexBox_->isChecked();
}

bool ZTransmitDataWidget::encodeText(const QString& text, bool hex, QByteArray* bytes)
{
    // Cleared first, so that a refusal leaves no old bytes. The mode decides what a text means:
    // "41" is one byte, 0x41, in hex mode, but the two characters 0x34 0x31 as text in an
    // ASCII-based encoding.
    bytes->clear();
    if (!hex) {
        *bytes = text.toLocal8Bit();
        return true;
    }
    if (!ZHexInputFilter::isHexText(text))
        return false;
    *bytes = ZAlgo::StringToHex(text);
    return true;
}

QString ZTransmitDataWidget::hexRefusedMessage(const QString& text)
{
    // Long text is cut to keep the box small: of 61 characters the first 60 are shown, followed by
    // three dots.
    return tr("Nothing was sent: in hex mode only hexadecimal digits and blanks can be sent, "
              "but the text \"%1\" holds other characters.")
        .arg(text.size() > 60 ? text.left(60) + QStringLiteral("...") : text);
}

void ZTransmitDataWidget::setUpSendControls(QWidget* sendButton, QCheckBox* hexBox, QCheckBox* timedBox,
                                            QSpinBox* periodBox, QToolButton* detailsToggle, QTimer* timer)
{
    sendButton->setMinimumWidth(70);
    hexBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timedBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The lower limit keeps out 0, at which a QTimer fires on every turn of the event loop.
    periodBox->setRange(1, 100000000);
    periodBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    detailsToggle->setCheckable(true);
    detailsToggle->setAutoRaise(true);
    detailsToggle->setFixedWidth(12);
    periodBox->setAccessibleName(tr("Period(ms)"));
    detailsToggle->setAccessibleName(tr("Details"));
    // Qt's default coarse timer may stray by 5 percent, which is 50 ms on a period of 1000 ms.
    timer->setTimerType(Qt::PreciseTimer);
}

void ZTransmitDataWidget::connectTimedSend(QCheckBox* timedBox, QSpinBox* periodBox, QTimer* timer)
{
    // The first send comes one full period after the box is checked, not at once.
    connect(timedBox, &QCheckBox::toggled, timer, [timer, periodBox](bool on) {
        if (on)
            timer->start(periodBox->value());
        else
            timer->stop();
    });
    // Waits for the end of the editing, as typing 250 would otherwise pass through periods of 2
    // and 25 ms. An unchanged value does not restart the timer, so leaving the box does not shift
    // the ticks.
    connect(periodBox, &QSpinBox::editingFinished, timer, [timer, periodBox] {
        if (timer->isActive() && timer->interval() != periodBox->value())
            timer->start(periodBox->value());
    });
}

void ZTransmitDataWidget::applyPortStatus(bool isOpen, ZButtonTextEditable* sendButton, QCheckBox* timedBox)
{
    // Unchecking stops the timer through the toggled signal; disabling the box alone would leave
    // it running.
    if (!isOpen && timedBox->isCheckable())
        timedBox->setChecked(false);
    sendButton->setClickEnabled(isOpen);
    timedBox->setEnabled(isOpen);
}

bool ZTransmitDataWidget::sendText(ZSerialPort* port, const QString& text, bool hex, QCheckBox* timedBox,
                                   QWidget* parent)
{
    // Asked before the text is encoded, so a closed port brings up no warning about the text.
    if (!port->isOpen())
        return false;
    QByteArray bytes;
    if (!encodeText(text, hex, &bytes)) {
        timedBox->setChecked(false);
        QMessageBox::warning(ZMessageManager::dialogParent(parent), tr("Error"), hexRefusedMessage(text));
        return false;
    }
    port->write(bytes);
    return true;
}
