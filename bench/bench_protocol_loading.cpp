// Time to load a customized protocol file of many items through the
// protocol selector (reading, parsing, building the item tree): valid
// descriptions of n one-byte value items, and descriptions too large to be
// a frame (more than 65536 bytes of items), which are refused. Prints the
// time per load and per item for each size: a cost per item that stays
// flat as n grows means loading grows linearly with the file.
// Goal: every size loaded or refused as it should be, and the cost per item
// of the largest file loaded at most twice that of the smallest.
//
// Arguments: the largest refused size (default 1000000).
#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "benchstats.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace CustomizeProtocol;

namespace {

QByteArray description(int items)
{
    QByteArray text = "{\"protocols\":[{\"name\":\"Many\",\"block\":[{\"use\":\"frame_header\",\"hex\":\"B3\"}";
    text.reserve(items * 60);
    for (int i = 0; i < items; ++i)
        text += ",{\"use\":\"value\",\"name\":\"v" + QByteArray::number(i) + "\",\"data_type\":\"uint8_t\"}";
    text += "]}]}";
    return text;
}

bool refusedLast = false;

void catchRefusal(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg && text.contains(QLatin1String("parse error: ")))
        refusedLast = true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZarvolinBench"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const int largest = argc > 1 ? qMax(100000, QByteArray(argv[1]).toInt()) : 1000000;
    ZPathLocal::init();
    qInstallMessageHandler(catchRefusal);
    WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };

    std::printf("%10s %9s %12s %14s\n", "items", "result", "load ms", "us per item");
    QList<int> sizes{2500, 5000, 10000, 20000, 40000, 65000};
    for (int n = 100000; n <= largest; n *= 2)
        sizes << n;
    bool failed = false;
    double firstPerItem = -1;
    double lastPerItem = -1;
    for (const int n : sizes) {
        const QString name = QStringLiteral("many_%1").arg(n);
        QFile file(QDir(ZPathLocal::kProtocol).filePath(name + QStringLiteral(".json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(description(n)) < 0)
            return 1;
        file.close();
        refusedLast = false;
        WidgetProtocolManager selector;
        const auto start = BenchStats::Clock::now();
        selector.chooseProtocol(name);
        const double ms = BenchStats::msSince(start);
        const bool loaded = selector.protocols(name).size() == 1;
        // Up to 65535 one-byte items (and the header) make a frame.
        const bool expected = n < 65536 ? loaded && !refusedLast : !loaded && refusedLast;
        failed = failed || !expected;
        if (loaded) {
            lastPerItem = ms * 1000.0 / n;
            if (firstPerItem < 0)
                firstPerItem = lastPerItem;
        }
        std::printf("%10d %9s %12.1f %14.2f%s\n", n, loaded ? "loaded" : "refused", ms, ms * 1000.0 / n,
                    expected ? "" : "  UNEXPECTED");
        std::fflush(stdout);
        file.remove();
    }
    const bool met = !failed && firstPerItem > 0 && lastPerItem <= 2 * firstPerItem;
    std::printf("goal (each size loaded or refused as it should, cost per item of the largest loaded within twice "
                "that of the smallest) %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
