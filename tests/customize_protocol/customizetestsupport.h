#pragma once

// What the tests of customized protocols share: protocols built from their
// description texts, and the current model that their items publish into.
#include "testenvironment.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"

#include <QGridLayout>
#include <QtTest>

#include <exception>
#include <memory>

namespace CustomizeTest {

// A protocol built from its description text; throws as the constructor does.
inline std::unique_ptr<CustomizeProtocol::GeneralProtocol> make(const QString& description)
{
    return std::make_unique<CustomizeProtocol::GeneralProtocol>(
        CustomizeProtocol::Json::parse(description.toStdString()), nullptr);
}

// What building the description throws; empty when it builds.
inline QString refusal(const QString& description)
{
    try {
        make(description);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The protocol's window, made as the data view makes it.
inline std::unique_ptr<CustomizeProtocol::WidgetGeneralProtocol> windowOf(CustomizeProtocol::GeneralProtocol* protocol)
{
    protocol->generateGui();
    auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
    return std::unique_ptr<CustomizeProtocol::WidgetGeneralProtocol>(
        static_cast<CustomizeProtocol::WidgetGeneralProtocol*>(data->widgetFactory()->createWidget(data, nullptr)));
}

// Every kind of resource: the model of a protocol whose items need them all.
inline const QList<ResourceType> kAllKinds{ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                           ResourceType::Attitude, ResourceType::Scatter3D};

// The rows of a data table over the three modes: "mode", and whether a
// protocol of that mode "reads" and "writes".
inline void addModeRows()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("writes");
    QTest::newRow("read") << "read" << true << false;
    QTest::newRow("write") << "write" << false << true;
    QTest::newRow("read_write") << "read_write" << true << true;
}

// The model's line resource of that owner and name; null when there is none.
inline LineResourceItem* lineOf(ModelManager* model, const QString& belong, const QString& name)
{
    for (BaseItem* item : model->resourceModels().value(ResourceType::Line)->items()) {
        auto* line = static_cast<LineResourceItem*>(item);
        if (line->belong() == belong && line->name() == name)
            return line;
    }
    return nullptr;
}

// The item at that place of the protocol's root block, as that kind; null
// when it is another.
template <typename Item>
Item* itemAt(CustomizeProtocol::GeneralProtocol* protocol, int index)
{
    return dynamic_cast<Item*>(protocol->rootItem()->items().value(index));
}

// The widget's cell (column, row) in the grid of its parent.
inline QPoint cellOf(QWidget* widget)
{
    auto* grid = static_cast<QGridLayout*>(widget->parentWidget()->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

// The current model while it lives: Data and Line resources unless told
// otherwise, its layout file in the test's folder.
class CurrentModel
{
public:
    explicit CurrentModel(const QList<ResourceType>& kinds = {ResourceType::Data, ResourceType::Line},
                          const QString& layoutFile = "layout.ini")
        : model_(TestEnvironment::instance()->tempDir() + "/" + layoutFile, kinds)
    {
        model_.load();
        ModelManager* model = &model_;
        setCurrentModelManagerProvider([model] { return model; });
    }
    ~CurrentModel() { setCurrentModelManagerProvider(nullptr); }

    CurrentModel(const CurrentModel&) = delete;
    CurrentModel& operator=(const CurrentModel&) = delete;

    ModelManager* model() { return &model_; }

    // The line resource of that owner and name; null when there is none.
    LineResourceItem* line(const QString& belong, const QString& name) { return lineOf(&model_, belong, name); }

    // The resource of that kind, owner and name; null when there is none.
    BaseResourceItem* resource(ResourceType kind, const QString& belong, const QString& name)
    {
        const BaseResourceModel* table = model_.resourceModels().value(kind);
        if (!table)
            return nullptr;
        for (BaseItem* item : table->items()) {
            auto* resource = static_cast<BaseResourceItem*>(item);
            if (resource->belong() == belong && resource->name() == name)
                return resource;
        }
        return nullptr;
    }

    // The names of the resources of that kind, in the model's order.
    QStringList names(ResourceType kind)
    {
        QStringList found;
        if (const BaseResourceModel* table = model_.resourceModels().value(kind)) {
            for (BaseItem* item : table->items())
                found << static_cast<BaseResourceItem*>(item)->name();
        }
        return found;
    }

private:
    ModelManager model_;
};

} // namespace CustomizeTest
