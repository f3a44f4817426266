// Memory of the 3-D views: the whole program with its main window at
// 1920 x 1080; every UWB output protocol is made current in turn and its
// 3-D tab and then its attitude tab are shown, each for a while (first
// argument, ms, default 1500) so that the graph draws. Prints the resident
// memory and the heap in use after each protocol, how many 3-D graphs hold
// graphics resources then, and the resident memory at the end.
// Goal: under 600 MB at the end.
#include "benchprogram.h"
#include "benchwindow.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Container/attitudecontainer.h"
#include "ModelView/View/Container/scatter3dcontainer.h"
#include "ModelView/View/Container/z3dscatter.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "app/protocolswitch.h"
#include "app/startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>


namespace {

// The 3-D graphs that exist now.
int graphCount()
{
    int count = 0;
    for (QWindow* window : QGuiApplication::allWindows())
        count += qobject_cast<Z3DScatter*>(window) ? 1 : 0;
    return count;
}

// Containers (tabs) of the kind in the current protocol's layout.
int containerCount(ResourceType type)
{
    ModelViewManager* manager = ModelViewManagers::me ? ModelViewManagers::me->currentManager() : nullptr;
    BaseContainerModel* containers = manager ? manager->modelManager()->containerModels().value(type) : nullptr;
    return containers ? containers->items().size() : 0;
}

// What became of a tab: shown, not there in the layout, or there and not shown.
enum class Tab { kShown, kNone, kNotShown };

Tab tabState(bool shown, ResourceType type)
{
    return shown ? Tab::kShown : containerCount(type) == 0 ? Tab::kNone : Tab::kNotShown;
}

const char* tabText(Tab tab)
{
    return tab == Tab::kShown ? "yes" : tab == Tab::kNone ? "none" : "NO";
}

struct Row
{
    QString protocol;
    Tab tab3D = Tab::kNone;
    Tab tabAttitude = Tab::kNone;
    long rssKb = 0;
    long heapKb = 0;
    int graphs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int showMs = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1500;

    QTemporaryDir home;
    BenchProgram::prepareHome(home, argv[0],
                              [](QSettings& settings) { settings.setValue(QStringLiteral("Is3DEnabled"), true); });

    std::vector<Row> rows;
    long startKb = 0;
    long endKb = 0;
    QStringList protocols;
    for (const QString& name : allProtocolNames()) {
        if (name.contains(QLatin1String("Pellaron")))
            protocols << name;
    }

    ZStartup::Hooks hooks;
    hooks.afterShow = [&](QWidget* window) {
        window->setGeometry(0, 0, 1920, 1080);
        startKb = BenchProgram::residentKb();
        auto next = std::make_shared<std::function<void(int)>>();
        *next = [&, window, next](int index) {
            if (index >= protocols.size()) {
                // A moment for what was let go to be gone.
                QTimer::singleShot(showMs, qApp, [&, window] {
                    endKb = BenchProgram::residentKb();
                    window->close();
                });
                return;
            }
            Row row;
            row.protocol = protocols.at(index);
            setCurrentProtocol(row.protocol, window);
            row.tab3D = tabState(BenchWindow::showContainer<Scatter3DContainer>(window), ResourceType::Scatter3D);
            QTimer::singleShot(showMs, qApp, [&, window, next, index, row]() mutable {
                row.tabAttitude =
                    tabState(BenchWindow::showContainer<AttitudeContainer>(window), ResourceType::Attitude);
                QTimer::singleShot(showMs, qApp, [&, next, index, row]() mutable {
                    row.rssKb = BenchProgram::residentKb();
                    row.heapKb = BenchProgram::heapInUseKb();
                    row.graphs = graphCount();
                    rows.push_back(row);
                    (*next)(index + 1);
                });
            });
        };
        QTimer::singleShot(showMs, qApp, [next] { (*next)(0); });
    };

    const int exitCode = ZStartup::run(argc, argv, hooks);
    std::printf("bench_3dmemory: every UWB protocol's 3-D and attitude tabs shown for %d ms each, platform %s\n",
                showMs, BenchProgram::platformName());
    std::printf("  resident memory at the start  %.1f MB\n", startKb / 1024.0);
    // Every tab there is showed, and at least one 3-D or attitude tab was there.
    bool allShown = rows.size() == std::size_t(protocols.size());
    bool anyShown = false;
    for (const Row& row : rows) {
        std::printf("  %-40s 3-D %-4s attitude %-4s resident %7.1f MB  heap %7.1f MB  graphs %d\n",
                    qPrintable(row.protocol), tabText(row.tab3D), tabText(row.tabAttitude), row.rssKb / 1024.0,
                    row.heapKb / 1024.0, row.graphs);
        allShown = allShown && row.tab3D != Tab::kNotShown && row.tabAttitude != Tab::kNotShown;
        anyShown = anyShown || row.tab3D == Tab::kShown || row.tabAttitude == Tab::kShown;
    }
    allShown = allShown && anyShown;
    const bool met = endKb > 0 && endKb < 600 * 1024;
    std::printf("  every 3-D and attitude tab shown %s\n", allShown ? "yes" : "NO");
    std::printf("  resident memory at the end    %.1f MB (goal < 600 MB: %s)\n", endKb / 1024.0,
                met ? "met" : "NOT met");
    std::printf("  program exit code %d\n", exitCode);
    std::printf("  goals %s\n", exitCode == 0 && met && allShown ? "met" : "NOT met");
    return exitCode == 0 && met && allShown ? 0 : 1;
}
