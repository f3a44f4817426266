#pragma once

#include "ModelView/Model/resourcetype.h"

#include <QList>
#include <QObject>
#include <QString>

class ModelManager;
class ViewManager;

// One protocol's layout: its model, loaded from the layout file once the
// view is built (so a saved layout arrives through the model's
// announcements), and the view that shows and edits it. The layout file is
// written when the pair is destroyed.
class ModelViewManager : public QObject
{
    Q_OBJECT
public:
    ModelViewManager(const QString& fileName, QList<ResourceType> neededTypes, QObject* parent = nullptr);
    // Saves the layout file, then deletes the model and the view.
    ~ModelViewManager() override;

    QString fileName() const { return fileName_; }
    ModelManager* modelManager() const { return modelManager_; }
    ViewManager* viewManager() const { return viewManager_; }

private:
    QString fileName_;
    ModelManager* modelManager_;
    ViewManager* viewManager_;
};
