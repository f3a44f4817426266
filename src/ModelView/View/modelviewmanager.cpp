#include "ModelView/View/modelviewmanager.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/viewmanager.h"

ModelViewManager::ModelViewManager(const QString& fileName, QList<ResourceType> neededTypes, QObject* parent)
    : QObject(parent)
    , fileName_(fileName)
    , modelManager_(new ModelManager(fileName_, std::move(neededTypes), this))
    , viewManager_(new ViewManager(modelManager_, nullptr))
{
    modelManager_->load();
}

ModelViewManager::~ModelViewManager()
{
    modelManager_->save();
    // The model goes first: its tables announce every deletion, so the view
    // takes its resources out of their containers and deletes them.
    delete modelManager_;
    modelManager_ = nullptr;
    delete viewManager_;
    viewManager_ = nullptr;
}
