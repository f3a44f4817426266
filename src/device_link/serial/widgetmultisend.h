#pragma once

#include <QList>
#include <QWidget>

class QScrollArea;
class ZFlowLayout;
class ZSerialPort;
class WidgetSingleSend;

// The list of named send items of the serial terminal, restored from the
// settings group "SerialPort/MultiSend" and saved there when it goes.
class WidgetMultiSend : public QWidget
{
    Q_OBJECT
public:
    WidgetMultiSend(ZSerialPort* port, QWidget* parent = nullptr);
    ~WidgetMultiSend() override;

    QList<WidgetSingleSend*> items() const { return items_; }
    // Adds an item named "unnamed" (or "unnamed 2", ... when that name is
    // taken) and opens its name editor.
    WidgetSingleSend* addNewItem();

private:
    void appendItem(WidgetSingleSend* item);
    bool isNameTaken(const WidgetSingleSend* item, const QString& name) const;

    ZSerialPort* port_;
    QList<WidgetSingleSend*> items_;
    ZFlowLayout* flowLayout_;
    QScrollArea* scrollArea_ = nullptr;
};
