#include "device_link/serial/ztransmitdatawidget.h"

#include "common/zalgo.h"
#include "device_link/serial/zhexinputfilter.h"
#include "device_link/serial/ztransmitdatawidget_p.h"

#include <QCheckBox>

ZTransmitDataWidget::ZTransmitDataWidget(ZSerialPort* port, std::function<QString()> source, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    d_ = new ZTransmitDataWidget_P(this, port, std::move(source));
}

ZTransmitDataWidget::~ZTransmitDataWidget()
{
    delete d_;
}

bool ZTransmitDataWidget::isHex() const
{
    return d_->hexBox_->isChecked();
}

bool ZTransmitDataWidget::encodeText(const QString& text, bool hex, QByteArray* bytes)
{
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
    return tr("Nothing was sent: in hex mode only hexadecimal digits and blanks can be sent, "
              "but the text \"%1\" holds other characters.")
        .arg(text.size() > 60 ? text.left(60) + QStringLiteral("...") : text);
}
