#include "app/protocolswitch.h"

#include "ModelView/Model/resourcetype.h"
#include "ModelView/View/modelviewmanagers.h"
#include "common/zlog.h"
#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/protocol/replysettlement.h"
#include "products/aoa/protocolaoanodeframe0.h"
#include "products/pellaron/displays/protocolnmea0183manager.h"
#include "products/pellaron/displays/protocolnodeframe4.h"
#include "products/pellaron/protocols/framedecoders.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/quenvira/protocolframe0.h"
#include "products/quenvira/quenvira.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QThread>

namespace {

struct Selection
{
    QList<ProtocolBase*> decoders; // in registration order
    QList<ResourceType> types;
};

// The UWB protocols that bring resource types beyond Data, in the order the
// name is compared with them.
const QList<QPair<Pellaron::ProtocolType, QList<ResourceType>>>& uwbFurtherTypes()
{
    static const QList<QPair<Pellaron::ProtocolType, QList<ResourceType>>> table = {
        {Pellaron::kProtocolAnchorFrame0, {ResourceType::Line, ResourceType::Scatter, ResourceType::Scatter3D}},
        {Pellaron::kProtocolTagFrame0,
         {ResourceType::Line, ResourceType::Scatter, ResourceType::Attitude, ResourceType::Scatter3D}},
        {Pellaron::kProtocolNodeFrame1, {ResourceType::Line, ResourceType::Scatter, ResourceType::Scatter3D}},
        {Pellaron::kProtocolNodeFrame2,
         {ResourceType::Line, ResourceType::Scatter, ResourceType::Attitude, ResourceType::Scatter3D}},
        {Pellaron::kProtocolNodeFrame3, {ResourceType::Line}},
        {Pellaron::kProtocolNmea0183, {}},
        {Pellaron::kProtocolNodeFrame4, {ResourceType::Line}},
        {Pellaron::kProtocolAoaNodeFrame0, {ResourceType::Line}},
    };
    return table;
}

// The decoders of the UWB frames whose libraries come with the frame
// displays and the angle-of-arrival product: node frame 4
// (Pellaron::ProtocolNodeFrame4), the three NMEA-0183 sentence decoders
// (Pellaron::ProtocolNmea0183Manager) and the angle-of-arrival node frame
// (Pellaron::ProtocolAoaNodeFrame0) are made here, in front of node frame 0
// and the error frame.
QList<ProtocolBase*> furtherUwbDecoders(Pellaron::ProtocolType type, QObject* parent)
{
    switch (type) {
    case Pellaron::kProtocolNodeFrame4:
        return {Pellaron::ProtocolNodeFrame4::createInstance(parent)};
    case Pellaron::kProtocolNmea0183:
        return Pellaron::ProtocolNmea0183Manager::createInstance(parent);
    case Pellaron::kProtocolAoaNodeFrame0:
        return {Pellaron::ProtocolAoaNodeFrame0::createInstance(parent)};
    default:
        break;
    }
    return {};
}

// The time-of-flight sensor's output decoder.
ProtocolBase* timeOfFlightDecoder(QObject* parent)
{
    return Quenvira::ProtocolFrame0::createInstance(parent);
}

Selection select(const QString& name, QObject* parent)
{
    Selection selection;
    const Pellaron::ProtocolType uwbType = Pellaron::kFullProtocolNames.key(name, Pellaron::ProtocolType(0xFF));
    if (!name.isEmpty() && Pellaron::kFullProtocolNames.contains(uwbType)) {
        selection.types << ResourceType::Data;
        for (const auto& entry : uwbFurtherTypes()) {
            if (name == Pellaron::kFullProtocolNames.value(entry.first)) {
                selection.types += entry.second;
                break;
            }
        }
        selection.decoders = furtherUwbDecoders(uwbType, parent) + Pellaron::createFrameDecoders(name, parent);
        return selection;
    }
    if (!name.isEmpty() && name == Quenvira::kFullProtocolNames.value(0)) {
        if (ProtocolBase* decoder = timeOfFlightDecoder(parent))
            selection.decoders << decoder;
        selection.types << ResourceType::Line;
    }
    return selection;
}

void switchProtocol(const QString& name, QObject* parent)
{
    // The layout's load delivers events meanwhile: the requests they start
    // wait for the end of this switch (InsideReadWriteProtocol::startRequest()).
    const ReplySettlement::SwitchScope scope;
    const Selection selection = select(name, parent);
    if (selection.decoders.isEmpty()) {
        zCritical() << "Current protocol is not supported,check the name:" << name;
        return;
    }
    // The old decoders leave before the views change; the new ones come only
    // when their model/view pair is current.
    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
        protocol->setIsUsingForRead(false);
    if (ModelViewManagers::me)
        ModelViewManagers::me->setCurrentManager(name, selection.types);
    for (ProtocolBase* protocol : selection.decoders)
        protocol->setIsUsingForRead(true);
}

} // namespace

void setCurrentProtocol(const QString& name, QObject* parent)
{
    const auto job = [name, parent] { switchProtocol(name, parent); };
    if (!ZThreadManager::me && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        job(); // no thread manager: the GUI thread runs it itself
        return;
    }
    ZThreadManager::runInThread(ZThreadManager::kThreadGui, job, ZThreadManager::kRunBlocking);
}

QStringList allProtocolNames()
{
    static QMutex mutex;
    static QStringList names;
    QMutexLocker locker(&mutex);
    if (names.isEmpty())
        names = Pellaron::kFullProtocolNames.values() + Quenvira::kFullProtocolNames.values();
    return names;
}

QString extractProtocolName(const QString& text)
{
    for (const QString& name : allProtocolNames()) {
        if (text.contains(name, Qt::CaseSensitive))
            return name;
    }
    return QString();
}
