// Replies of the three parameter protocols, fed as the device link feeds
// them: the UWB node's ("Zolta_Pellaron_Parameter", 128 bytes, header 54 00),
// the angle-of-arrival node's ("Zolta_Pellaron_AOA_Parameter", 128 bytes,
// 54 00) and the time-of-flight sensor's ("Zolta_Quenvira_Parameter", 32
// bytes, 54 20). Each reply that passes the protocol's check is decoded on
// its way through the frame pipeline (stored, the baud rate kept, the
// device's output protocol made current through the installed switch) and
// then shown by the protocol's settings window as a read shows it; the UWB
// replies are also checked as a read, a write, a restart and a write to a
// whole role check them, and the next write command is composed from what
// the page shows.
//
// Input: byte 0 chooses the protocol (low two bits: UWB from the node on
// the cable, UWB relayed from a remote node, angle of arrival, time of
// flight) and whether the sums are left as given (bit 7); the rest is cut
// into replies of the protocol's length after its header, the last one
// filled up with zeros.
#include "fuzzsupport.h"

#include "common/zcolorschememanager.h"
#include "device_link/protocol/protocolswitchhook.h"
#include "device_link/system/protocolsystem.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/aoa/aoaprotocolparameter.h"
#include "products/aoa/aoawidgetsetting.h"
#include "products/pellaron/config/nodewidgetcache.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/widgetnode.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/ziditem.h"
#include "products/pellaron/config/zroleitem.h"
#include "products/pellaron/protocols/pellaron.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/protocolparameter.h"
#include "products/quenvira/quenvira.h"
#include "products/quenvira/widgetsetting.h"

#include <QStringList>

using namespace Pellaron;

namespace {

QStringList switches;
int repliesSinceRenew = 0;

// The product handles with their windows and protocols, made anew now and
// then to start from a clean page.
void renew()
{
    delete Pellaron::ProductHandle::me;
    delete AoaProductHandle::me;
    delete Quenvira::ProductHandle::me;
    Pellaron::ProductHandle::createInstance(nullptr);
    AoaProductHandle::createInstance(nullptr);
    Quenvira::ProductHandle::createInstance(nullptr);
    repliesSinceRenew = 0;
}

// Sets the 8-bit sum of the first n - 1 bytes into the last one.
void closeSum(QByteArray& frame)
{
    quint8 sum = 0;
    for (int i = 0; i < frame.size() - 1; ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    frame[frame.size() - 1] = char(sum);
}

// The output protocol a reply made current is one the program has.
void checkSwitches()
{
    static const QStringList known = Pellaron::kFullProtocolNames.values() + Quenvira::kFullProtocolNames.values();
    for (const QString& name : qAsConst(switches)) {
        if (!known.contains(name))
            ZFuzz::fail(QStringLiteral("a reply switched to the protocol '%1'").arg(name));
    }
    switches.clear();
}

// A UWB reply, then the page's read of it and the checks of the replies to
// a read, a write, a restart and a write to a role.
void uwbReply(const QByteArray& frame, bool direct)
{
    Pellaron::ProtocolParameter* protocol = Pellaron::ProtocolParameter::me;
    WidgetSetting* page = WidgetSetting::me;
    protocol->nodeConnectedDirectly_ = direct;
    protocol->updateData(frame);
    protocol->nodeConnectedDirectly_ = false;

    const Pellaron::ProtocolParameter::Frame_t received = protocol->receivedFrame();
    if (received.toByteArray() != frame)
        ZFuzz::fail(QStringLiteral("the stored reply differs from the reply"));
    if (protocol->isReceivedFrameValid() != (received.role < 7))
        ZFuzz::fail(QStringLiteral("a reply of role %1 counted as valid: %2")
                        .arg(received.role)
                        .arg(protocol->isReceivedFrameValid()));

    protocol->displayedFrame_ = received;
    if (direct) {
        page->roleItem()->setRoleOfNodeConnectedDirectly(Role(received.role));
        page->idItem()->setIdOfNodeConnectedDirectly(received.id);
    }
    page->updateUi();
    if (WidgetNode* tile = page->nodeConnectedDirectly())
        tile->setSystemTime(received.systemTime.value());

    for (int key : protocol->resultHandlers_.keys()) {
        QString error;
        const bool good = protocol->resultHandlers_.value(key)(error);
        if (good != error.isEmpty())
            ZFuzz::fail(QStringLiteral("check %1 says %2 with the text '%3'").arg(key).arg(good).arg(error));
    }

    const QByteArray command = protocol->updateWriteCommand();
    if (command.isEmpty() != !protocol->writeRefusal().isEmpty())
        ZFuzz::fail(QStringLiteral("a write command of %1 bytes beside the refusal '%2'")
                        .arg(command.size())
                        .arg(protocol->writeRefusal()));
    if (!command.isEmpty()) {
        if (command.size() != 128 || !command.startsWith(protocol->header()))
            ZFuzz::fail(QStringLiteral("a write command of %1 bytes").arg(command.size()));
        if (!protocol->verify(command.constData()))
            ZFuzz::fail(QStringLiteral("a write command fails its own sum"));
        if (command.at(2) & Pellaron::ProtocolParameter::kCommandRead)
            ZFuzz::fail(QStringLiteral("a write command with the read flag"));
    }
}

void aoaReply(const QByteArray& frame)
{
    AoaProtocolParameter* protocol = AoaProtocolParameter::me;
    protocol->updateData(frame);
    const AoaProtocolParameter::Frame_t received = protocol->receivedFrame();
    if (received.toByteArray() != frame)
        ZFuzz::fail(QStringLiteral("the stored reply differs from the reply"));
    AoaProductHandle::me->widgetSetting()->updateUI(received);
}

void tofReply(const QByteArray& frame)
{
    Quenvira::ProtocolParameter* protocol = Quenvira::ProtocolParameter::me;
    protocol->updateData(frame);
    const Quenvira::ProtocolParameter::Frame_t received = protocol->receivedFrame();
    if (received.toByteArray() != frame)
        ZFuzz::fail(QStringLiteral("the stored reply differs from the reply"));
    Quenvira::ProductHandle::me->widgetSetting()->updateUI(received);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    ZColorSchemeManager::createInstance(ZFuzz::scratchDir() + QStringLiteral("/color_scheme"), nullptr)
        ->applyColorScheme(QString());
    ProtocolSystem::createInstance(nullptr);
    // The application's switch runs in the GUI thread; here it notes the name.
    setProtocolSwitcher([](const QString& name, QObject*) { switches << name; });
    renew();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int choice = data[0] & 0x03;
    const bool sumsAsGiven = data[0] & 0x80;
    int tiles = 0;
    for (int role = 0; role < 256; ++role)
        tiles += NodeWidgetCache::nodeCount(Role(role));
    // Tiles of arbitrary nodes pile up: beyond the size of a real network
    // they are taken back, as a new search for nodes takes them back, and
    // handed out again.
    if (tiles > 60)
        NodeWidgetCache::me->recycleAllResource();
    if (repliesSinceRenew > 100000)
        renew();

    ProtocolBase* protocol = nullptr;
    switch (choice) {
    case 0:
    case 1:
        protocol = Pellaron::ProtocolParameter::me;
        break;
    case 2:
        protocol = AoaProtocolParameter::me;
        break;
    default:
        protocol = Quenvira::ProtocolParameter::me;
        break;
    }
    const QByteArray header = protocol->header();
    const int length = protocol->length();
    const int body = length - header.size();
    const QByteArray rest = ZFuzz::bytes(data + 1, size - 1);
    for (int at = 0; at < rest.size() || at == 0; at += body) {
        QByteArray frame = header + rest.mid(at, body);
        frame.append(QByteArray(length - frame.size(), '\0'));
        if (!sumsAsGiven)
            closeSum(frame);
        // As the frame extraction takes it: by header, length and check.
        if (!frame.startsWith(header) || !protocol->updateLength(frame.constData(), ulong(frame.size()))
            || protocol->length() != length)
            ZFuzz::fail(QStringLiteral("a reply of the fixed length %1 was not taken").arg(length));
        if (!protocol->verify(frame.constData())) {
            if (!sumsAsGiven)
                ZFuzz::fail(QStringLiteral("a closed reply fails its check"));
            continue;
        }
        switch (choice) {
        case 0:
        case 1:
            uwbReply(frame, choice == 0);
            break;
        case 2:
            aoaReply(frame);
            break;
        default:
            tofReply(frame);
            break;
        }
        checkSwitches();
        ++repliesSinceRenew;
    }
    ZFuzz::settle();
    return 0;
}
