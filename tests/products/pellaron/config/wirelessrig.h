#pragma once

// The settings page with its wireless-setting view against a scriptable UWB
// network on a pseudo-terminal: the node on the cable (ANCHOR 0) and remote
// nodes behind it. enterWireless() puts the page into the wireless-setting
// mode as a reply of the node confirms it (the view shows, no search runs);
// find() runs the view's search at once. Tiles are looked up in the
// registry, rows in the view's layouts.

#include "scriptabledevice.h"
#include "seriallinkrig.h"
#include "testenvironment.h"

#include "common/widgets/zflowlayout.h"
#include "common/widgets/zlabel.h"
#include "common/zcolorschememanager.h"
#include "device_link/system/protocolsystem.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/widgetwirelesssetting.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

class WirelessRig
{
public:
    WirelessRig()
    {
        using namespace Pellaron;
        ZColorSchemeManager::createInstance(TestEnvironment::instance()->root() + "/color_scheme", nullptr)
            ->applyColorScheme(QString());
        link_.reset(new SerialLinkRig);
        device_.reset(new ScriptableDevice(kRoleAnchor, 0));
        system_ = ProtocolSystem::createInstance(nullptr);
        page_ = WidgetSetting::createInstance(nullptr);
        QObject::connect(page_->statusBar(), &QStatusBar::messageChanged, page_, [this](const QString& text) {
            if (!text.isEmpty())
                messages_ << text;
        });
        opened_ = link_->open(device_->portPath());
    }

    ~WirelessRig()
    {
        delete page_;
        delete system_;
        device_.reset();
        link_.reset();
    }

    WirelessRig(const WirelessRig&) = delete;
    WirelessRig& operator=(const WirelessRig&) = delete;

    bool isOpen() const { return opened_; }

    // A new device (ANCHOR 0) on a new pseudo-terminal in place of the old
    // one, as after an unplug, and the port opened on it. With a folder the
    // port opens on the path openLinked(folder) gave: the device is plugged
    // in again where it was; setUp makes its node what it is before the
    // port opens.
    bool replug(const QString& linkFolder = QString(),
                const std::function<void(ScriptableDevice::Node&)>& setUp = nullptr)
    {
        device_.reset(new ScriptableDevice(Pellaron::kRoleAnchor, 0));
        if (setUp)
            setUp(device_->cable());
        const QString path = linkFolder.isEmpty() ? device_->portPath() : device_->port().linkIn(linkFolder);
        opened_ = !path.isEmpty() && link_->open(path);
        return opened_;
    }

    // The port opened again on a path of the test's own: a link in folder
    // to the device's terminal, which goes with the plug.
    bool openLinked(const QString& linkFolder)
    {
        const QString path = device_->port().linkIn(linkFolder);
        link_->close();
        opened_ = !path.isEmpty() && link_->open(path);
        return opened_;
    }
    SerialLinkRig& link() { return *link_; }
    ScriptableDevice& device() { return *device_; }
    ScriptableDevice::Node& cable() { return device_->cable(); }
    Pellaron::WidgetSetting* page() const { return page_; }
    Pellaron::WidgetWirelessSetting* view() const { return Pellaron::WidgetWirelessSetting::me; }
    Pellaron::ProtocolParameter* protocol() const { return Pellaron::ProtocolParameter::me; }

    // A fresh network: the cable node ANCHOR 0 in localMode, no remote
    // nodes, no tiles, no frames logged, no messages.
    void reset(int localMode = Pellaron::kLPMode0)
    {
        device_->removeRemotes();
        device_->clearMisroutes();
        // Answers still on their way (slow nodes, the last round) arrive
        // now, not during the next request.
        QTest::qWait(150);
        cable() = ScriptableDevice::makeNode(Pellaron::kRoleAnchor, 0);
        cable().setModes(localMode, localMode);
        if (Pellaron::NodeWidgetCache::me)
            Pellaron::NodeWidgetCache::me->recycleAllResource();
        device_->takeFrames();
        takeMessages();
    }

    // The page shown and in the wireless-setting mode, as a reply of the
    // node on the cable confirms it.
    bool enterWireless()
    {
        if (!page_->isVisible()) {
            page_->show();
            if (!QTest::qWaitForWindowExposed(page_))
                return false;
            QTest::qWait(50); // the read the show queues
        }
        // Out of the mode first, so that the reply in it shows the view.
        cable().setModes(cable().localMode(), cable().localMode());
        bool read = page_->readParameterOfNodeConnected(0).isEmpty();
        cable().setModes(cable().localMode(), Pellaron::kDTMode0);
        read = read && page_->readParameterOfNodeConnected(0).isEmpty();
        device_->takeFrames();
        return read && view()->isVisible();
    }

    // The view's search, without its first pause.
    void find() { view()->findExistedNodes(0); }

    Pellaron::WidgetNode* tile(quint8 role, int id) const
    {
        return Pellaron::NodeWidgetCache::me->usedNodes().value(Pellaron::Role(role)).value(id);
    }

    // The labels of the tiles in a role's row, in their order.
    QStringList row(quint8 role) const
    {
        QStringList labels;
        ZFlowLayout* layout = view()->roleLayout(Pellaron::Role(role));
        for (int i = 0; layout && i < layout->count(); ++i) {
            if (auto* node = qobject_cast<Pellaron::WidgetNode*>(layout->itemAt(i)->widget()))
                labels << Pellaron::roleIdText(node->role(), quint8(node->id()));
        }
        return labels;
    }

    static QString value(const ZLabel* label) { return label->valueLabel()->text(); }

    // The relay frames received since the last call, as "type role id
    // command" (command: byte 2 of the payload).
    QStringList takeRelays()
    {
        QStringList out;
        for (const ScriptableDevice::Relay& relay : device_->relays())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(relay.type, 2, 16, QLatin1Char('0'))
                       .arg(relay.role)
                       .arg(relay.id)
                       .arg(relay.payload.size() > 2 ? quint8(relay.payload.at(2)) : 0, 2, 16, QLatin1Char('0'));
        device_->takeFrames();
        return out;
    }

    // The answers the node on the cable holds go out now, and the hold
    // ends: an answer the node held until the program's wait gave up.
    bool sendHeldAnswers()
    {
        ScriptableDevice::Node& node = cable();
        node.holdAnswersUntil = nullptr;
        bool sent = !node.heldAnswers.isEmpty();
        for (const QByteArray& answer : std::exchange(node.heldAnswers, {}))
            sent = device_->sendRaw(answer) && sent;
        return sent;
    }

    QStringList takeMessages()
    {
        page_->statusBar()->clearMessage();
        QStringList out;
        out.swap(messages_);
        return out;
    }

private:
    std::unique_ptr<SerialLinkRig> link_;
    std::unique_ptr<ScriptableDevice> device_;
    ProtocolSystem* system_ = nullptr;
    Pellaron::WidgetSetting* page_ = nullptr;
    QStringList messages_;
    bool opened_ = false;
};
