// Loading a protocol's layout file (window tree, container and resource
// tables of every kind) from arbitrary bytes. What was loaded must save and
// load back to the same model, and there is always a window to show.
#include "fuzzsupport.h"

#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/baseitem.h"
#include "ModelView/Model/modelmanager.h"


namespace {

const QList<ResourceType> kAllTypes{ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                    ResourceType::Attitude, ResourceType::Scatter3D};

// The model as its file would hold it: the window tree and every row of every
// table, table by table.
QStringList snapshot(const ModelManager& manager)
{
    QStringList parts{manager.windowModel()->save()};
    const auto tables = [&parts](const auto& models) {
        for (auto it = models.cbegin(); it != models.cend(); ++it) {
            QStringList rows;
            for (const BaseItem* item : it.value()->items())
                rows << item->output().join(QLatin1Char('|'));
            rows.sort();
            parts << resourceTypeName(it.key()) + QLatin1Char(':') + rows.join(QLatin1Char('\n'));
        }
    };
    tables(manager.containerModels());
    tables(manager.resourceModels());
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = ZFuzz::writeFile(QStringLiteral("layout.ini"), ZFuzz::bytes(data, size));
    ModelManager manager(file, kAllTypes);
    manager.load();
    if (manager.windowModel()->windowNames().isEmpty())
        ZFuzz::fail(QStringLiteral("a loaded layout without any window"));
    const QStringList loaded = snapshot(manager);
    // Saved where it came from, as the program does when it ends, and read
    // again.
    manager.save();
    manager.load();
    const QStringList reloaded = snapshot(manager);
    if (reloaded != loaded) {
        for (int i = 0; i < loaded.size(); ++i) {
            if (loaded.value(i) != reloaded.value(i))
                ZFuzz::fail(QStringLiteral("the saved layout loads back differently:\n%1\n---- after saving ----\n%2")
                                .arg(loaded.value(i), reloaded.value(i)));
        }
    }
    return 0;
}
