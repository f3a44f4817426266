/*
 * Declares the working half of a transmit panel, which gathers the port, the supplier of the text
 * and the controls in one object.
 */
#pragma once

#include <QObject>

#include <functional>

class QCheckBox;
class QSpinBox;
class QTimer;
class QToolButton;
class ZButtonTextEditable;
class ZSerialPort;
class ZTransmitDataWidget;

// The parts and the behaviour of ZTransmitDataWidget.
class ZTransmitDataWidget_P : public QObject
{
    Q_OBJECT
public:
    ZTransmitDataWidget_P(ZTransmitDataWidget* owner, ZSerialPort* port, std::function<QString()> source);

    void send();
    void applyDetails(bool show);

    ZTransmitDataWidget* q_;
    // A callable instead of a stored text, so the text can be read when it is needed.
    std::function<QString()> source_;
    ZSerialPort* port_;
    ZButtonTextEditable* sendButton_;
    QCheckBox* hexBox_;
    QCheckBox* timedBox_;
    QSpinBox* periodBox_;
    QToolButton* detailsToggle_;
    QTimer* timer_;

public slots:
    void handleStatusChanged(bool isOpen);
};
