#pragma once

#include <QWidget>

#include <functional>

class ZSerialPort;
class ZTransmitDataWidget_P;

// The send box of the serial terminal: a Send button, a Hex switch, and a
// timed send that repeats every so many milliseconds. The text comes from a
// source asked at the moment of sending.
class ZTransmitDataWidget : public QWidget
{
    Q_OBJECT
public:
    ZTransmitDataWidget(ZSerialPort* port, std::function<QString()> source, QWidget* parent = nullptr);
    ~ZTransmitDataWidget() override;

    // Whether the text is sent as hexadecimal digits.
    bool isHex() const;

    // The bytes that the send panels send for text: the hexadecimal digits
    // decoded in hex mode, else the text in the locale's encoding. False, and
    // no bytes, when in hex mode the text holds anything but hexadecimal
    // digits and blanks: such text would be sent as wrong bytes.
    static bool encodeText(const QString& text, bool hex, QByteArray* bytes);
    // The message that tells the user why text was not sent.
    static QString hexRefusedMessage(const QString& text);

private:
    ZTransmitDataWidget_P* d_;
};
