#pragma once

#include <QList>
#include <QObject>

class ZIResource;
class ZIResourceFactory;

// A recycling pool: resources are handed out, taken back and handed out
// again, first in, first out, instead of being deleted and rebuilt.
class ZResourceCache : public QObject
{
    Q_OBJECT
public:
    explicit ZResourceCache(QObject* parent = nullptr);
    // Deletes every used resource, then every idle one.
    ~ZResourceCache() override;

    ZIResource* getResource(ZIResourceFactory* factory);
    void recycleResource(ZIResource* resource);
    void recycleAllResource();
    const QList<ZIResource*>& usedResources() const { return used_; }
    const QList<ZIResource*>& idleResources() const { return idle_; }

signals:
    void usedResourcesCountChanged(int count);

protected:
    virtual void handleResourceGot(ZIResource* resource);
    virtual void handleResourceRecycled(ZIResource* resource);

private:
    QList<ZIResource*> idle_;
    QList<ZIResource*> used_;
};
