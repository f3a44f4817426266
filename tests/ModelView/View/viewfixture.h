#pragma once

// A protocol layout for the data-view tests: a real model manager on a
// layout file in the throwaway home, with one window and one container of
// each kind, and resource items published through it.

#include "ModelView/Model/Container/basecontaineritem.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Resource/baseresource.h"
#include "common/zpathlocal.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QReadLocker>
#include <QThread>

#include <functional>
#include <memory>

class ViewFixture
{
public:
    explicit ViewFixture(const QString& protocol,
                         QList<ResourceType> types = {ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                                      ResourceType::Attitude, ResourceType::Scatter3D})
        : fileName_(ZPathLocal::kModels + "/" + protocol + ".ini")
        , types_(types)
    {
        QFile::remove(fileName_);
        reload();
    }

    // Saves the layout and reads it again into a new model manager.
    void saveAndReload()
    {
        manager_->save();
        reload();
    }

    ModelManager* manager() const { return manager_.get(); }

    template <typename Item>
    Item* containerItem(ResourceType type, int index = 0) const
    {
        return qobject_cast<Item*>(manager_->containerModels().value(type)->items().value(index));
    }

    // A second container of the kind, named when a name is given.
    template <typename Item>
    Item* appendContainer(ResourceType type, const QString& name = QString())
    {
        BaseContainerModel* table = manager_->containerModels().value(type);
        BaseItem::Data* data = nullptr;
        if (!name.isEmpty()) {
            auto* record = containerRecord(type);
            record->name = name;
            data = record;
        }
        return qobject_cast<Item*>(table->appendNewItem(data));
    }

    template <typename Item>
    Item* resourceItem(ResourceType type, const QString& belong, const QString& name, bool fixed = false)
    {
        return qobject_cast<Item*>(manager_->getResourceItem(type, belong, name, true, nullptr, fixed));
    }

private:
    static BaseContainerItem::Data* containerRecord(ResourceType type);

    void reload()
    {
        // A layout file that does not exist yet has no tables to read.
        if (!QFile::exists(fileName_)) {
            for (int i = 0; i < types_.size(); ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("model version is different"));
        }
        manager_.reset();
        manager_ = std::make_unique<ModelManager>(fileName_, types_);
        manager_->load();
    }

    QString fileName_;
    QList<ResourceType> types_;
    std::unique_ptr<ModelManager> manager_;
};

#include "ModelView/Model/Container/chartcontaineritem.h"
#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/Model/Container/scatter3dcontaineritem.h"
#include "ModelView/Model/Container/scattercontaineritem.h"

inline BaseContainerItem::Data* ViewFixture::containerRecord(ResourceType type)
{
    switch (type) {
    case ResourceType::Line:
        return new LineContainerItem::Data();
    case ResourceType::Scatter:
        return new ScatterContainerItem::Data();
    case ResourceType::Scatter3D:
        return new Scatter3DContainerItem::Data();
    case ResourceType::Attitude:
        return new ChartContainerItem::Data();
    case ResourceType::Data:
    default:
        return new BaseContainerItem::Data();
    }
}

// Saves a picture of a view into the folder named by ZARVOLIN_VIEW_PICTURES
// when that is set.
inline void savePicture(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZARVOLIN_VIEW_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(image.save(folder + "/" + name));
}

// Runs one refresh of the resource the way the chart refresh thread does:
// in another thread, under the refresh lock; returns once that thread has
// finished (what it handed to the GUI thread is not drawn yet).
inline void refreshInOtherThread(BaseResource* resource)
{
    QThread* thread = QThread::create([resource] {
        QReadLocker locker(&BaseResource::refreshLock());
        resource->handleDataChanged();
    });
    thread->start();
    thread->wait();
    delete thread;
}
