#pragma once

#include "device_link/serial/widgetsinglesend.h"
#include "device_link/serial/zserialport.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class ZFlowLayout;

// A list of named send items, restored from a settings group and saved
// there when it goes. The serial terminal's list (group
// "SerialPort/MultiSend") has an "Add New Item" button above the items.
class WidgetMultiSend : public QWidget
{
    Q_OBJECT
public:
    WidgetMultiSend(ZSerialPort* port, QWidget* parent = nullptr);
    ~WidgetMultiSend() override;

    // The live items in the order they were added.
    QList<WidgetSingleSend*> items() const { return items_; }
    // Adds an item named "unnamed" (or "unnamed 2", ... when that name is
    // taken) and opens its name editor.
    WidgetSingleSend* addNewItem();

protected:
    // A list below the settings group, without the "Add New Item" row when
    // withAddButton is false. The subclass calls restoreItems() once it is
    // built.
    WidgetMultiSend(ZSerialPort* port, const QString& group, bool withAddButton, QWidget* parent);

    // Makes an item for each child group of the settings group.
    void restoreItems();
    // Adds an item with the values (its name made unique as in addNewItem)
    // and opens its name editor.
    WidgetSingleSend* addNewItem(WidgetSingleSend::Data data);
    // Makes one item of the list.
    virtual WidgetSingleSend* createItem(const WidgetSingleSend::Data& data, QWidget* parent);

    ZSerialPort* port() const { return port_; }
    QString settingsGroup() const { return group_; }

private:
    void appendItem(WidgetSingleSend* item);
    bool isNameTaken(const WidgetSingleSend* item, const QString& name) const;

    QPointer<ZSerialPort> port_;
    QString group_;
    QList<WidgetSingleSend*> items_;
    ZFlowLayout* flowLayout_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
};
