#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QSpinBox;
class QTimer;
class QToolButton;
class ZButtonTextEditable;
class ZSerialPort;

// One named send item of the multi-send panel: a name button that sends,
// the text, a hex switch and a timed send. Its settings live in the group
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

    WidgetSingleSend(ZSerialPort* port, const Data& data, QWidget* parent = nullptr);
    ~WidgetSingleSend() override;

    QString name() const { return name_; }
    // The item's current values.
    Data data() const;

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

    static const QString kGroup; // "SerialPort/MultiSend"
    // Text lines the content editor shows at once.
    static constexpr int kContentLines = 3;

signals:
    // The item got an empty name and leaves the panel.
    void removed(WidgetSingleSend* item);

private:
    void handleNameEdited(const QString& text);
    void send();
    void applyDetails(bool show);

    ZSerialPort* port_;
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
