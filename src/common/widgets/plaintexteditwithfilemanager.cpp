#include "common/widgets/plaintexteditwithfilemanager.h"

#include "common/widgets/plaintexteditwithfile.h"

#include <QSettings>
#include <QTimerEvent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

PlainTextEditWithFileManager* PlainTextEditWithFileManager::me = nullptr;
const QString PlainTextEditWithFileManager::kMaximumMemoryKey = QStringLiteral("MaximumMemory");

PlainTextEditWithFileManager* PlainTextEditWithFileManager::createInstance(QObject* parent)
{
    if (!me)
        me = new PlainTextEditWithFileManager(parent);
    return me;
}

PlainTextEditWithFileManager::PlainTextEditWithFileManager(QObject* parent)
    : QObject(parent)
{
    // The budget the user chose, until the settings page takes over.
    bool ok = false;
    const double saved = QSettings().value(kMaximumMemoryKey, kDefaultMaximumMemory).toDouble(&ok);
    if (ok)
        maximumMemory_ = qBound(kMinimumMaximumMemory, saved, kMaximumMaximumMemory);
    checkTimerId_ = startTimer(kCheckIntervalMs, Qt::CoarseTimer);
}

PlainTextEditWithFileManager::~PlainTextEditWithFileManager()
{
    if (me == this)
        me = nullptr;
}

void PlainTextEditWithFileManager::addPlainTextEdit(PlainTextEditWithFile* view)
{
    if (view && !views_.contains(view))
        views_.append(view);
}

void PlainTextEditWithFileManager::removePlainText(PlainTextEditWithFile* view)
{
    views_.removeAll(view);
}

double PlainTextEditWithFileManager::estimatedMemory() const
{
    double estimate = kBaseMemory;
    for (const PlainTextEditWithFile* view : views_)
        estimate += view->memory();
    return estimate;
}

bool PlainTextEditWithFileManager::checkMemory()
{
    if (estimatedMemory() <= maximumMemory_)
        return false;
    for (PlainTextEditWithFile* view : qAsConst(views_))
        view->clear();
#ifdef __GLIBC__
    // The text just freed is most of what the program let go of since the
    // last time: its pages go back to the system now. The allocator would
    // keep them, and with them the resident size of a long session climbing
    // as the next texts fill the gaps left between blocks still in use.
    malloc_trim(0);
#endif
    return true;
}

void PlainTextEditWithFileManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == checkTimerId_)
        checkMemory();
}
