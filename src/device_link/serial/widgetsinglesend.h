#pragma once

#include "device_link/serial/zserialport.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QSpinBox;
class QTimer;
class QToolButton;
class ZButtonTextEditable;

// One named send item of a send panel list: a name button that sends, the
// text, a hex switch and a timed send. Its settings live in a group named
// after it below the list's group: for the serial terminal
// "SerialPort/MultiSend/<name>".
class WidgetSingleSend : public QWidget
{
    Q_OBJECT
public:
    struct Data
    {
        QString name;
        QString content;
        bool hex = true;
        int period = 10;
        bool showDetails = true;
    };

    // Whether another item already carries the name.
    using NameTaken = std::function<bool(const WidgetSingleSend* item, const QString& name)>;

    // An item of the serial terminal.
    WidgetSingleSend(ZSerialPort* port, const Data& data, QWidget* parent = nullptr);
    ~WidgetSingleSend() override;

    QString name() const { return name_; }
    // The item's current values.
    Data data() const;
    // The settings group that holds the item's group.
    QString settingsGroup() const { return group_; }

    // Renames the item: the old settings group goes, the new name is kept
    // and saved. An empty name removes the item (deleted later).
    void setName(const QString& name);
    void setContent(const QString& text);
    // Writes the content under the item's name when both are not empty.
    void updateSettings();
    void handleStatusChanged(bool isOpen);

    void setNameTaken(NameTaken check) { nameTaken_ = std::move(check); }
    // Opens the name editor over the name button.
    void editName();
    // Sends the content once, as a click on the name button does.
    virtual void send();

    // The name a screen reader reads for the text of the item so named.
    static QString contentName(const QString& name);

    static const QString kGroup; // "SerialPort/MultiSend"
    // Text lines the content editor shows at once.
    static constexpr int kContentLines = 3;

signals:
    // The item got an empty name and leaves the panel.
    void removed(WidgetSingleSend* item);

protected:
    // An item whose settings group lies below group.
    WidgetSingleSend(ZSerialPort* port, const Data& data, const QString& group, QWidget* parent);

    ZSerialPort* port() const { return port_; }
    bool isPortOpen() const;
    QString content() const;
    bool isHex() const;
    // Unchecks "Timed Send(ms)", which stops the timer.
    void stopTimedSend();

private:
    void handleNameEdited(const QString& text);
    void applyDetails(bool show);

    QPointer<ZSerialPort> port_;
    QString group_;
    QString name_;
    NameTaken nameTaken_;
    ZButtonTextEditable* nameButton_;
    QPlainTextEdit* contentEdit_;
    QCheckBox* hexBox_;
    QCheckBox* timedBox_;
    QSpinBox* periodBox_;
    QToolButton* detailsToggle_;
    QTimer* timer_;
};
