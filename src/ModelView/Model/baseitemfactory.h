#pragma once

#include "ModelView/Model/baseitem.h"
#include "ModelView/Model/resourcetype.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <QVersionNumber>

class BaseModel;

// Creates the rows of one kind and describes that kind's table: its column
// names and the version of its stored layout. Each factory level puts its own
// version part in front of the parts its subclass hands it; this level puts 1
// in front of everything.
class BaseItemFactory : public QObject
{
    Q_OBJECT
public:
    BaseItemFactory(const QStringList& columnNames, const QVector<int>& versionParts, QObject* parent = nullptr);

    // Creates an item of the factory's kind whose model is the factory's model;
    // a null record gives the kind's defaults, otherwise the item owns it.
    virtual BaseItem* createResource(BaseItem::Data* data) = 0;

    // Every column name followed by a tab, for log messages.
    QString columnNames() const;
    const QStringList& columnNameList() const { return columnNames_; }
    const QVersionNumber& version() const { return version_; }

    ResourceType resourceType() const { return resourceType_; }
    BaseModel* model() const { return model_; }
    void setModel(BaseModel* model) { model_ = model; }

protected:
    void setResourceType(ResourceType type) { resourceType_ = type; }

private:
    QStringList columnNames_;
    QVersionNumber version_;
    ResourceType resourceType_ = static_cast<ResourceType>(-1);
    BaseModel* model_ = nullptr;
};
