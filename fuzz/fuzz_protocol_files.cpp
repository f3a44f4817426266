// A customized protocol file chosen in the protocol selector, with the
// files it imports and the items library they build together: the input
// is split at its zero bytes into up to four files of the protocol folder,
// "main.json" first, then "f1.json" to "f3.json" (what "import" names), and
// "main" is chosen as a user chooses it. A choice either builds the
// file's protocols (registered for reading by their mode, the windows of
// those that write made) or fails with its message and builds none; then
// every protocol built composes a frame, which must tell its own length and
// pass its own check (see checkComposedFrame). Every input starts with an
// empty folder and a new selector.
#include "customizedset.h"
#include "fuzzsupport.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zpathlocal.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetprotocolmanager.h"

#include <QDir>

using namespace CustomizeProtocol;

namespace {

constexpr int kFiles = 4;

ModelManager* model = nullptr; // kept to the end of the process
int inputsIntoThisModel = 0;

// The model the windows of writing protocols are made in; made anew every
// few hundred inputs, so that the resources of arbitrary protocol names do
// not pile up.
void renewModel()
{
    setCurrentModelManagerProvider(nullptr);
    delete model;
    model = new ModelManager(ZFuzz::scratchDir() + QStringLiteral("/files_layout.ini"),
                             {ResourceType::Data, ResourceType::Line});
    model->load();
    ModelManager* current = model;
    setCurrentModelManagerProvider([current] { return current; });
    inputsIntoThisModel = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    ZPathLocal::init();
    WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
    renewModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (++inputsIntoThisModel > 300)
        renewModel();
    QDir folder(ZPathLocal::kProtocol);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);

    const QList<QByteArray> parts = ZFuzz::bytes(data, size).split('\0');
    for (int i = 0; i < parts.size() && i < kFiles; ++i) {
        const QString name = i == 0 ? QStringLiteral("main.json") : QStringLiteral("f%1.json").arg(i);
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(parts.at(i)) != parts.at(i).size())
            ZFuzz::fail(QStringLiteral("cannot write ") + file.fileName());
    }

    {
        WidgetProtocolManager selector;
        selector.chooseProtocol(QStringLiteral("main"));
        const QList<GeneralProtocol*> protocols = selector.protocols(QStringLiteral("main"));
        for (GeneralProtocol* protocol : protocols) {
            if (protocol->header().isEmpty())
                ZFuzz::fail(QStringLiteral("a protocol without header was built"));
            const bool reads = protocol->mode() == GeneralProtocol::kRead || protocol->mode() == GeneralProtocol::kReadWrite;
            if (protocol->isUsingForRead() != reads)
                ZFuzz::fail(QStringLiteral("a protocol of mode %1 registered for reading: %2")
                                .arg(protocol->modeText())
                                .arg(protocol->isUsingForRead()));
            if (protocol->mode() != GeneralProtocol::kRead && !protocol->dataResource())
                ZFuzz::fail(QStringLiteral("a protocol that writes has no window"));
            ZFuzz::checkComposedFrame(protocol, protocol->updateDataFromGui());
        }
    }
    if (!ProtocolBase::allUsedProtocols().isEmpty())
        ZFuzz::fail(QStringLiteral("decoders of a selector that is gone still read"));
    ZFuzz::settle();
    return 0;
}
