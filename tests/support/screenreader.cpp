#include "screenreader.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <csignal>
#include <functional>
#include <set>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t sessionBusPid = 0;
QString runtimeFolder;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
// Bit 25 of the first word of an object's states: it is on the screen.
constexpr quint32 kShowing = 1u << 25;
// Deeper than any window of the program; a cycle in the tree ends here too.
constexpr int kDeepest = 64;
// A call the program does not answer in this time fails the walk (the
// program's GUI thread answers; a busy machine may make it slow).
constexpr int kCallMs = 60000;

struct Node
{
    QString service;
    QString path;
};

// A reply's argument as the (service, path) pair it is.
Node nodeOf(const QVariant& value)
{
    Node node;
    QDBusObjectPath path;
    const auto argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> node.service >> path;
    argument.endStructure();
    node.path = path.path();
    return node;
}

// The program's name on the bus: the connection of this process that
// serves the root object.
// The bridge serves them a moment after it connected: asked again until
// then.
QString ownService(QDBusConnection& bus)
{
    QElapsedTimer waited;
    waited.start();
    do {
        const QStringList names = bus.interface()->registeredServiceNames().value();
        for (const QString& name : names) {
            if (!name.startsWith(QLatin1Char(':')) || bus.interface()->servicePid(name).value() != uint(getpid()))
                continue;
            QDBusMessage message =
                QDBusMessage::createMethodCall(name, kRootPath, kAccessible, QStringLiteral("GetRoleName"));
            if (bus.call(message, QDBus::Block, kCallMs).type() == QDBusMessage::ReplyMessage)
                return name;
        }
        QThread::msleep(20);
    } while (waited.elapsed() < kCallMs);
    return QString();
}

// One call as a reader makes it. A call the program leaves unanswered
// means its GUI thread hangs: nothing in the process can go on, so the
// test ends here, telling which question it was.
QDBusMessage callOnBus(QDBusConnection& bus, const Node& node, const QString& interface, const QString& method,
                       const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, kCallMs);
    if (reply.type() == QDBusMessage::ErrorMessage
        && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        QStringList told;
        for (const QVariant& argument : arguments)
            told << argument.toString();
        // (the GUI thread, which would end the buses, stays where it hangs)
        ScreenReader::stopSessionBus();
        qFatal("the program gave no answer to %s.%s(%s) on %s: it hangs", qPrintable(interface), qPrintable(method),
               qPrintable(told.join(QStringLiteral(", "))), qPrintable(node.path));
    }
    return reply;
}

class Walk
{
public:
    Walk(const QDBusConnection& bus, ScreenReader::Asking asking)
        : bus_(bus)
        , asking_(asking)
    {
    }

    ScreenReader::Reading read()
    {
        const QString service = ownService(bus_);
        if (service.isEmpty()) {
            reading_.failure = QStringLiteral("the program is not on the accessibility bus");
            return reading_;
        }
        visit({service, kRootPath}, 0);
        return reading_;
    }

private:
    QDBusMessage call(const Node& node, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        const QDBusMessage reply = callOnBus(bus_, node, interface, method, arguments);
        if (reply.type() == QDBusMessage::ErrorMessage && reading_.failure.isEmpty() &&
            reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") &&
            reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
            reading_.failure = QStringLiteral("%1.%2 on %3: %4").arg(interface, method, node.path, reply.errorMessage());
        return reply;
    }

    QVariant property(const Node& node, const QString& interface, const QString& name)
    {
        const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QVariant();
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    static QVariant first(const QDBusMessage& reply)
    {
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().first()
                                                                                         : QVariant();
    }

    void tell(const QString& text)
    {
        if (!text.isEmpty())
            reading_.texts << text;
    }

    // What a screen reader asks of an object it comes to, then its children.
    void visit(const Node& node, int depth)
    {
        if (depth > kDeepest || node.path == kNullPath || !seen_.insert(node.service + node.path).second)
            return;
        const QDBusMessage states = call(node, kAccessible, QStringLiteral("GetState"));
        const QList<uint> words = qdbus_cast<QList<uint>>(first(states));
        if (depth > 0 && (words.isEmpty() || !(words.first() & kShowing)))
            return;
        ++reading_.objects;
        tell(property(node, kAccessible, QStringLiteral("Name")).toString());
        tell(property(node, kAccessible, QStringLiteral("Description")).toString());
        call(node, kAccessible, QStringLiteral("GetRole"));
        call(node, kAccessible, QStringLiteral("GetLocalizedRoleName"));
        call(node, kAccessible, QStringLiteral("GetRelationSet"));
        call(node, kAccessible, QStringLiteral("GetAttributes"));
        call(node, kAccessible, QStringLiteral("GetIndexInParent"));
        property(node, kAccessible, QStringLiteral("Parent"));
        const QStringList interfaces = first(call(node, kAccessible, QStringLiteral("GetInterfaces"))).toStringList();
        if (interfaces.contains(QStringLiteral("org.a11y.atspi.Text"))) {
            const QString text = QStringLiteral("org.a11y.atspi.Text");
            property(node, text, QStringLiteral("CaretOffset"));
            const int count = property(node, text, QStringLiteral("CharacterCount")).toInt();
            tell(first(call(node, text, QStringLiteral("GetText"), {0, count})).toString());
            if (asking_ == ScreenReader::Asking::Everything)
                askEveryOffset(node, count);
        }
        if (asking_ == ScreenReader::Asking::Everything && interfaces.contains(QStringLiteral("org.a11y.atspi.Table")))
            askPastTheEnd(node);
        if (interfaces.contains(QStringLiteral("org.a11y.atspi.Value")))
            property(node, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"));
        if (interfaces.contains(QStringLiteral("org.a11y.atspi.Action")))
            call(node, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
        if (interfaces.contains(QStringLiteral("org.a11y.atspi.Component")))
            call(node, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0u});
        // Child by child, as screen readers ask: the count first, then each
        // index. The count may be a moment old by the time an index is asked
        // (the object changed meanwhile): the reader asks one more, and the
        // program must tell it there is none.
        const int count = property(node, kAccessible, QStringLiteral("ChildCount")).toInt();
        for (int index = 0; index <= count; ++index) {
            const QDBusMessage reply = call(node, kAccessible, QStringLiteral("GetChildAtIndex"), {index});
            const QVariant child = first(reply);
            if (!child.isValid())
                continue;
            const Node found = nodeOf(child);
            if (index < count)
                visit(found, depth + 1);
            else if (found.path != kNullPath && reading_.failure.isEmpty())
                reading_.failure = QStringLiteral("%1 (\"%2\") told a child past its last (%3 of %4)")
                                       .arg(node.path, property(node, kAccessible, QStringLiteral("Name")).toString())
                                       .arg(index)
                                       .arg(count);
        }
    }

    // The text before, at and after each offset by each boundary (AT-SPI's
    // character, word start and end, sentence start and end, line start
    // and end), at every offset of the text, but only the first and last
    // offsets of a long one, and one past its end.
    void askEveryOffset(const Node& node, int count)
    {
        constexpr int kFromEachEnd = 100;
        const QString text = QStringLiteral("org.a11y.atspi.Text");
        for (int offset = 0; offset <= count + 1; ++offset) {
            if (offset == kFromEachEnd && count - kFromEachEnd > offset)
                offset = count - kFromEachEnd;
            for (uint boundary = 0; boundary <= 6; ++boundary) {
                for (const char* method : {"GetTextBeforeOffset", "GetTextAtOffset", "GetTextAfterOffset"})
                    call(node, text, QString::fromLatin1(method), {offset, boundary});
            }
        }
    }

    // The cells, headers, rows and columns just past the table's end and
    // before its start, at the counts it told.
    void askPastTheEnd(const Node& node)
    {
        const QString table = QStringLiteral("org.a11y.atspi.Table");
        const int rows = property(node, table, QStringLiteral("NRows")).toInt();
        const int columns = property(node, table, QStringLiteral("NColumns")).toInt();
        const int children = property(node, kAccessible, QStringLiteral("ChildCount")).toInt();
        for (int row : {rows, -1}) {
            for (const char* method : {"GetRowHeader", "GetRowDescription", "IsRowSelected"})
                call(node, table, QString::fromLatin1(method), {row});
            for (const char* method :
                 {"GetAccessibleAt", "GetIndexAt", "GetRowExtentAt", "GetColumnExtentAt", "IsSelected"})
                call(node, table, QString::fromLatin1(method), {row, 0});
        }
        for (int column : {columns, -1}) {
            for (const char* method : {"GetColumnHeader", "GetColumnDescription", "IsColumnSelected"})
                call(node, table, QString::fromLatin1(method), {column});
            for (const char* method :
                 {"GetAccessibleAt", "GetIndexAt", "GetRowExtentAt", "GetColumnExtentAt", "IsSelected"})
                call(node, table, QString::fromLatin1(method), {0, column});
        }
        for (int index : {children, -1}) {
            for (const char* method : {"GetRowAtIndex", "GetColumnAtIndex", "GetRowColumnExtentsAtIndex"})
                call(node, table, QString::fromLatin1(method), {index});
        }
    }

    QDBusConnection bus_;
    const ScreenReader::Asking asking_;
    ScreenReader::Reading reading_;
    std::set<QString> seen_;
};

QString accessibilityBusAddress()
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, kCallMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().first().toString()
               : QString();
}

// Connects a reader to the accessibility bus and runs it on a thread of its
// own while the calling (GUI) thread answers the bus. The reader starts
// the accessibility bus as a screen reader started after the program
// does; the toolkit's bridge sees it come and connects (it looks for it at
// its start and as it comes). Returns what failed on the way, else empty.
QString onReaderThread(const std::function<void(QDBusConnection&)>& read)
{
    const QString address = accessibilityBusAddress();
    if (address.isEmpty())
        return QStringLiteral("no accessibility bus (is the package at-spi2-core installed?)");
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, kCallMs))
        return QStringLiteral("the toolkit's accessibility bridge did not come up");
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([address, &read] {
        static int readers = 0;
        const QString name = QStringLiteral("screen-reader-%1").arg(++readers);
        QString failure;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, name);
            if (bus.isConnected())
                read(bus);
            else
                failure = QStringLiteral("cannot reach the accessibility bus: ") + bus.lastError().message();
        }
        QDBusConnection::disconnectFromBus(name);
        return failure;
    }));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

// A reply's values, each object told as its path.
QVariantList valuesOf(const QDBusMessage& reply)
{
    QVariantList values;
    for (const QVariant& argument : reply.arguments()) {
        if (argument.userType() == qMetaTypeId<QDBusArgument>()
            && argument.value<QDBusArgument>().currentSignature() == QLatin1String("(so)"))
            values << nodeOf(argument).path;
        else if (argument.userType() == qMetaTypeId<QDBusVariant>())
            values << argument.value<QDBusVariant>().variant();
        else
            values << argument;
    }
    return values;
}

} // namespace

QString ScreenReader::startSessionBus()
{
    // The buses' sockets in a folder of the process's own: neither the home
    // of whoever runs the tests nor another session's accessibility bus.
    char folder[] = "/tmp/zscreenreader.XXXXXX";
    if (!mkdtemp(folder))
        return QStringLiteral("no folder for the buses");
    runtimeFolder = QString::fromLocal8Bit(folder);
    qputenv("XDG_RUNTIME_DIR", folder);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return QStringLiteral("no pipe for dbus-daemon's address");
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("dbus-daemon cannot be started");
    if (child == 0) {
        // The bus ends with this process, also one that crashed: the
        // accessibility services it started end with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(pipeEnds[0]);
        const QByteArray printAddress = "--print-address=" + QByteArray::number(pipeEnds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", printAddress.constData(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    sessionBusPid = child;
    QByteArray address;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(pipeEnds[0]);
    if (address.isEmpty()) {
        stopSessionBus();
        return QStringLiteral("dbus-daemon told no address (is the package dbus installed?)");
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qunsetenv("AT_SPI_BUS_ADDRESS");
    // As a desktop with a screen reader running tells the toolkit.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return QString();
}

void ScreenReader::stopSessionBus()
{
    if (sessionBusPid > 0) {
        kill(sessionBusPid, SIGTERM);
        waitpid(sessionBusPid, nullptr, 0);
    }
    sessionBusPid = 0;
    if (!runtimeFolder.isEmpty())
        QDir(runtimeFolder).removeRecursively();
    runtimeFolder.clear();
}

ScreenReader::Reading ScreenReader::readAll(Asking asking)
{
    Reading reading;
    const QString failure =
        onReaderThread([&reading, asking](QDBusConnection& bus) { reading = Walk(bus, asking).read(); });
    if (!failure.isEmpty())
        reading.failure = failure;
    return reading;
}

const QString ScreenReader::kNoObject = kNullPath;

QString ScreenReader::pathOf(QAccessibleInterface* object)
{
    if (!object || !object->isValid())
        return kNullPath;
    return object->role() == QAccessible::Application
               ? kRootPath
               : QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(object));
}

QVector<ScreenReader::Answer> ScreenReader::ask(const QString& path, const QVector<Question>& questions)
{
    QVector<Answer> answers;
    const QString failure = onReaderThread([&](QDBusConnection& bus) {
        const QString service = ownService(bus);
        for (const Question& question : questions) {
            Answer answer;
            if (service.isEmpty()) {
                answer.error = QStringLiteral("the program is not on the accessibility bus");
            } else {
                const QDBusMessage reply =
                    callOnBus(bus, {service, path}, question.interface, question.method, question.arguments);
                if (reply.type() == QDBusMessage::ReplyMessage)
                    answer.values = valuesOf(reply);
                else
                    answer.error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
            }
            answers << answer;
        }
    });
    if (!failure.isEmpty())
        answers = QVector<Answer>(questions.size(), Answer{{}, failure});
    return answers;
}
