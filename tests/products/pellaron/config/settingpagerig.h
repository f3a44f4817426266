#pragma once

// The setting items of the UWB settings page on a host widget, against a
// scriptable UWB node on a pseudo-terminal: a read copies the reply into the
// displayed frame and refreshes every item, an item's change signal
// refreshes them all again and shows the items the visibility tables allow,
// a write sends the items' outgoing frame to the node. This is what the
// settings page does around the items; the tests drive the items as a user
// would (clicks, typing, choices) and check the frames the node receives.

#include "scriptabledevice.h"
#include "seriallinkrig.h"

#include "common/ztimermanager.h"
#include "device_link/system/protocolsystem.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/config/zbaudrateitem.h"
#include "products/pellaron/config/zcoordinateitem.h"
#include "products/pellaron/config/zfilterfactoritem.h"
#include "products/pellaron/config/ziditem.h"
#include "products/pellaron/config/zmathmodelitem.h"
#include "products/pellaron/config/znodecapacityitem.h"
#include "products/pellaron/config/zonoffitem.h"
#include "products/pellaron/config/zprotocoltypeitem.h"
#include "products/pellaron/config/zrefreshrateitem.h"
#include "products/pellaron/config/zroleitem.h"
#include "products/pellaron/config/zsystemchannelitem.h"
#include "products/pellaron/config/zsystemiditem.h"
#include "products/pellaron/config/ztxpoweritem.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

class SettingPageRig
{
public:
    using Frame = Pellaron::ProtocolParameter::Frame_t;

    SettingPageRig()
        : link_(new SerialLinkRig)
        , device_(new ScriptableDevice(Pellaron::kRoleAnchor, 0))
    {
        using namespace Pellaron;
        system_ = ProtocolSystem::createInstance(nullptr);
        protocol_ = ProtocolParameter::createInstance(nullptr);
        page_.reset(new QWidget);
        auto* grid = new QGridLayout(page_.get());

        systemId = new ZSystemIDItem(page_.get());
        role = new ZRoleItem(page_.get());
        appMode = new ZAppModeItem(role, page_.get());
        protocolType = new ZProtocolTypeItem(page_.get());
        baudrate = new ZBaudrateItem(page_.get());
        capacity = new ZNodeCapacityItem(page_.get());
        refreshRate = new ZRefreshRateItem(page_.get());
        id = new ZIdItem(page_.get());
        onOff = new ZOnOffItem(page_.get());
        filter = new ZFilterFactorItem(page_.get());
        mathModel = new ZMathModelItem(page_.get());
        coordinate = new ZCoordinateItem(page_.get());
        systemChannel = new ZSystemChannelItem(page_.get());
        txPower = new ZTxPowerItem(page_.get());

        items_ = {{kItemSystemChannel, systemChannel}, {kItemSystemId, systemId}, {kItemTxPower, txPower},
                  {kItemAppMode, appMode},             {kItemRole, role},         {kItemId, id},
                  {kItemProtocolType, protocolType},   {kItemBaudrate, baudrate}, {kItemNodeCapacity, capacity},
                  {kItemRefreshRate, refreshRate},     {kItemOnOff, onOff},       {kItemFilterFactor, filter},
                  {kItemMathModel, mathModel},         {kItemCoordinate, coordinate}};
        protocol_->configItems_.clear();
        int row = 0;
        for (auto it = items_.constBegin(); it != items_.constEnd(); ++it) {
            protocol_->configItems_.insert(it.key(), dynamic_cast<ZConfigItemInterface*>(it.value()));
            if (it.key() != kItemCoordinate && it.key() != kItemAppMode)
                grid->addWidget(it.value(), row++, 0);
        }
        grid->addWidget(appMode, 0, 1, 5, 1);
        grid->addWidget(coordinate, 5, 1, row - 5, 1);
        // The temporary-mode buttons stand on the page's tool bar.
        auto* bar = new QVBoxLayout;
        for (QToolButton* button : appMode->tempModeButtons()) {
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            bar->addWidget(button);
        }
        bar->addStretch();
        grid->addLayout(bar, 0, 2, row, 1);

        const auto refreshAll = [this] { refresh(); };
        QObject::connect(role, &ZRoleItem::currentRoleChanged, page_.get(), refreshAll);
        QObject::connect(appMode, &ZAppModeItem::localModeChanged, page_.get(), refreshAll);
        QObject::connect(protocolType, &ZProtocolTypeItem::currentTypeChanged, page_.get(), refreshAll);
        QObject::connect(baudrate, &ZBaudrateItem::currentBaudrateChanged, page_.get(), refreshAll);
        QObject::connect(capacity, &ZNodeCapacityItem::capacityChanged, page_.get(), refreshAll);
    }

    ~SettingPageRig()
    {
        protocol_->configItems_.clear();
        page_.reset();
        delete protocol_;
        delete system_;
        device_.reset();
        link_.reset();
    }

    bool open() { return link_->open(device_->portPath()); }

    ScriptableDevice& device() { return *device_; }
    ScriptableDevice::Node& node() { return device_->cable(); }
    Pellaron::ProtocolParameter* protocol() const { return protocol_; }
    QWidget* page() const { return page_.get(); }
    QWidget* item(int id) const { return items_.value(id); }
    int refreshes() const { return refreshes_; }

    // The cable node made anew: role, id, local and running mode.
    ScriptableDevice::Node& resetNode(quint8 nodeRole, quint8 nodeId, int localMode, int runningMode)
    {
        node() = ScriptableDevice::makeNode(nodeRole, nodeId);
        node().setModes(localMode, runningMode);
        return node();
    }

    // The node's system frame (product, series) as recognition reads it.
    bool readSystem()
    {
        return request(system_, system_->updateReadCommand());
    }

    // What the settings page does on a read of the node on the cable.
    bool read(int group = 0)
    {
        if (!request(protocol_, protocol_->updateReadCoordinateCommand(group)))
            return false;
        const Frame received = protocol_->receivedFrame();
        protocol_->showReply(received);
        role->setRoleOfNodeConnectedDirectly(Pellaron::Role(received.role));
        id->setIdOfNodeConnectedDirectly(received.id);
        refresh();
        return true;
    }

    // What the settings page does before a write that carries a group
    // not read: that group read, its reply handed to the coordinate item.
    bool readGroupFor(Pellaron::ZCoordinateItem& item, int group)
    {
        if (!request(protocol_, protocol_->updateReadCoordinateCommand(group)))
            return false;
        return item.takeReadGroup(protocol_->receivedFrame());
    }

    // The write command as the node received it (empty when none came).
    QByteArray write()
    {
        const QByteArray command = protocol_->updateWriteCommand();
        device_->takeFrames();
        if (command.isEmpty() || !request(protocol_, command))
            return QByteArray();
        const QList<QByteArray> frames = device_->framesWithHeader(QByteArray::fromHex("5400"));
        return frames.isEmpty() ? QByteArray() : frames.last();
    }

    // Every item's updateUI(), then the items shown as the tables say.
    void refresh()
    {
        using namespace Pellaron;
        ++refreshes_;
        protocol_->updateUi();
        for (auto it = items_.constBegin(); it != items_.constEnd(); ++it) {
            if (ProtocolParameter::skDefaultItemVisibles_.value(it.key()))
                continue;
            it.value()->setVisible(ProtocolParameter::skItemVisiblesWithModeRole_.value(LPSMode(appMode->localModeOfUI()))
                                       .value(role->currentRole())
                                       .value(it.key(), false));
        }
    }

    // The user picks an entry of a combo box.
    static bool choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        emit box->activated(index);
        emit box->textActivated(text);
        return true;
    }

    // The user types into a spin box and leaves it with Return.
    static void type(QAbstractSpinBox* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static QStringList entries(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    Pellaron::ZSystemChannelItem* systemChannel = nullptr;
    Pellaron::ZSystemIDItem* systemId = nullptr;
    Pellaron::ZTxPowerItem* txPower = nullptr;
    Pellaron::ZAppModeItem* appMode = nullptr;
    Pellaron::ZRoleItem* role = nullptr;
    Pellaron::ZIdItem* id = nullptr;
    Pellaron::ZProtocolTypeItem* protocolType = nullptr;
    Pellaron::ZBaudrateItem* baudrate = nullptr;
    Pellaron::ZNodeCapacityItem* capacity = nullptr;
    Pellaron::ZRefreshRateItem* refreshRate = nullptr;
    Pellaron::ZOnOffItem* onOff = nullptr;
    Pellaron::ZFilterFactorItem* filter = nullptr;
    Pellaron::ZMathModelItem* mathModel = nullptr;
    Pellaron::ZCoordinateItem* coordinate = nullptr;

private:
    // Sends through the parameter protocol's serial interface and waits for
    // the reply protocol.
    bool request(ProtocolBase* protocol, const QByteArray& command)
    {
        // A reply of the node on the cable is taken for the request it
        // answers, as the page's are.
        std::optional<Pellaron::ProtocolParameter::CableRequest> asked;
        if (protocol == protocol_)
            asked.emplace();
        protocol->setIsUsingForRead(true);
        const bool sent = protocol_->sendData(command);
        const bool timedOut = !sent || ZTimerManager::waitForSignal(3000, protocol, &ProtocolBase::dataParseFinished);
        protocol->setIsUsingForRead(false);
        return !timedOut;
    }

    std::unique_ptr<SerialLinkRig> link_;
    std::unique_ptr<ScriptableDevice> device_;
    ProtocolSystem* system_ = nullptr;
    Pellaron::ProtocolParameter* protocol_ = nullptr;
    std::unique_ptr<QWidget> page_;
    QMap<int, QWidget*> items_;
    int refreshes_ = 0;
};
