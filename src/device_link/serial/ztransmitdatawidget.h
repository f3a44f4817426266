#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QSpinBox;
class QTimer;
class QToolButton;
class ZButtonTextEditable;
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

    // What the send panels share. The controls of a send row: the send
    // button at least 70 px wide, fixed-size check boxes and period box
    // (1 to 100,000,000 ms), a flat checkable details toggle 12 px wide and a
    // precise timer.
    static void setUpSendControls(QWidget* sendButton, QCheckBox* hexBox, QCheckBox* timedBox, QSpinBox* periodBox,
                                  QToolButton* detailsToggle, QTimer* timer);
    // The timed send: the timer runs every period while the box is checked;
    // a changed period applies to a running timer when its editing finishes.
    static void connectTimedSend(QCheckBox* timedBox, QSpinBox* periodBox, QTimer* timer);
    // The port opened or closed: closing ends a timed send; sending works
    // only while the port is open. The send button stays editable: its
    // caption can be changed while the port is closed.
    static void applyPortStatus(bool isOpen, ZButtonTextEditable* sendButton, QCheckBox* timedBox);
    // Writes the text to the port as encodeText gives it; nothing while the
    // port is closed (false). Text that hex mode
    // refuses stops a timed send first (so that no tick comes while the box
    // is up) and is explained in a box over parent; false then.
    static bool sendText(ZSerialPort* port, const QString& text, bool hex, QCheckBox* timedBox, QWidget* parent);

private:
    ZTransmitDataWidget_P* d_;
};
