// The recycling pool: reuse order, bound, signals, hooks and ownership.
#include "common/widgets/ziresource.h"
#include "common/widgets/ziresourcefactory.h"
#include "common/widgets/zresourcecache.h"
#include "testenvironment.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Shared by all tiles and factories, so one list shows the order of events across objects.
QStringList journal;

// A resource that writes its restoring and deletion to the journal under its own name.
class Tile : public ZIResource
{
public:
    explicit Tile(const QString& name)
        : name(name)
    {
    }
    ~Tile() override { journal << "delete " + name; }
    void restoreBeforeRecycled() override { journal << "restore " + name; }
    QString name;
    // Starts at 1 because a new tile is handed out without a call of initResource(); each reuse
    // adds one.
    int uses = 1;
};

class TileFactory : public ZIResourceFactory
{
public:
    ZIResource* createResource() override
    {
        // Names run in the order of creation: made is 0 for "A" and 3 for "D".
        const QString name(QChar('A' + made++));
        journal << "create " + name;
        return new Tile(name);
    }
    // Called for a tile taken from the idle ones, not for a fresh one. The cast holds because this
    // factory makes nothing but tiles.
    void initResource(ZIResource* resource) override
    {
        auto* tile = static_cast<Tile*>(resource);
        ++tile->uses;
        journal << "init " + tile->name;
    }
    int made = 0;
};

// A derived pool keeping its own index, as the configuration view does.
class IndexedCache : public ZResourceCache
{
public:
    QStringList inUse;

protected:
    // The two hooks mirror the pool's own list of used resources, so a hook that is missed or
    // called twice shows up in inUse.
    void handleResourceGot(ZIResource* resource) override { inUse << static_cast<Tile*>(resource)->name; }
    void handleResourceRecycled(ZIResource* resource) override
    {
        inUse.removeOne(static_cast<Tile*>(resource)->name);
    }
};

QString nameOf(ZIResource* resource)
{
    return static_cast<Tile*>(resource)->name;
}

// Takes the first argument of each emission, here the number of used resources after the change.
QList<int> counts(const QSignalSpy& spy)
{
    QList<int> values;
    for (const auto& args : spy)
        values << args.at(0).toInt();
    return values;
}
} // namespace

class TestZResourceCache : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function. Tiles deleted at the end of the previous test have still
    // written to the journal.
    void init() { journal.clear(); }

    void idleResourcesComeBackFirstInFirstOut()
    {
        TileFactory factory;
        IndexedCache cache;
        QSignalSpy used(&cache, &ZResourceCache::usedResourcesCountChanged);
        ZIResource* a = cache.getResource(&factory);
        ZIResource* b = cache.getResource(&factory);
        ZIResource* c = cache.getResource(&factory);
        QCOMPARE(cache.inUse, QStringList({"A", "B", "C"}));
        // B goes back before A, against the order of creation, so the reuse below shows which
        // order counts.
        cache.recycleResource(b);
        cache.recycleResource(a);
        QCOMPARE(cache.usedResources(), QList<ZIResource*>{c});
        QCOMPARE(cache.inUse, QStringList{"C"});

        QCOMPARE(nameOf(cache.getResource(&factory)), QString("B"));
        QCOMPARE(nameOf(cache.getResource(&factory)), QString("A"));
        // Both idle tiles are taken by now, so a new one has to be made.
        QCOMPARE(nameOf(cache.getResource(&factory)), QString("D"));
        QCOMPARE(journal, QStringList({"create A", "create B", "create C", "restore B", "restore A", "init B",
                                       "init A", "create D"}));
        // Three gets give 1, 2, 3, two recyclings 2, 1, and three more gets 2, 3, 4.
        QCOMPARE(counts(used), QList<int>({1, 2, 3, 2, 1, 2, 3, 4}));
        // One use from its creation and one from initResource().
        QCOMPARE(static_cast<Tile*>(b)->uses, 2);
    }

    void recyclingTwiceOrAStrangerDoesNothing()
    {
        TileFactory factory;
        ZResourceCache cache;
        ZIResource* a = cache.getResource(&factory);
        QSignalSpy used(&cache, &ZResourceCache::usedResourcesCountChanged);
        cache.recycleResource(a);
        // The tile is idle by now, so this must not restore it, list it or report it a second
        // time.
        cache.recycleResource(a);
        // Lives on the stack, so a pool that adopted it would later delete an object it doesn't
        // own.
        Tile stranger("X");
        cache.recycleResource(&stranger);
        QCOMPARE(used.count(), 1);
        QCOMPARE(journal, QStringList({"create A", "restore A"}));
        QCOMPARE(cache.idleResources().size(), 1);
    }

    void thePoolHoldsAtMostThePeakInUse()
    {
        TileFactory factory;
        auto* cache = new ZResourceCache;
        // Two searches of three nodes, then one of two: never more than three tiles.
        for (int search = 0; search < 3; ++search) {
            // Search 0 finds nothing to recycle and makes three tiles, search 1 reuses them, and
            // search 2 takes two and leaves one idle.
            cache->recycleAllResource();
            for (int node = 0; node < (search == 2 ? 2 : 3); ++node)
                cache->getResource(&factory);
        }
        QCOMPARE(factory.made, 3);
        QCOMPARE(cache->usedResources().size() + cache->idleResources().size(), 3);

        QSignalSpy used(cache, &ZResourceCache::usedResourcesCountChanged);
        // A copy taken beforehand, since recycling empties the pool's own list.
        const QList<ZIResource*> order = cache->usedResources();
        journal.clear();
        cache->recycleAllResource();
        // Each tile is reported on its own, so two used tiles give 1 and then 0.
        QCOMPARE(counts(used), QList<int>({1, 0}));
        QCOMPARE(journal, QStringList({"restore " + nameOf(order.at(0)), "restore " + nameOf(order.at(1))}));

        // Destruction deletes used resources first, then idle ones.
        const QString again = nameOf(cache->getResource(&factory));
        // Drops the entry of the reuse just above, leaving the deletions alone in the journal: one
        // used tile and two idle ones.
        journal.clear();
        delete cache;
        QCOMPARE(journal.size(), 3);
        QCOMPARE(journal.first(), "delete " + again);
    }
};

ZTEST_MAIN(TestZResourceCache)
#include "tst_zresourcecache.moc"
