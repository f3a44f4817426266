#pragma once

// What the tests of customized protocols share: protocols built from their
// description texts, and the current model that their items publish into.
#include "testenvironment.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "customize_protocol/generalprotocol.h"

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

// The current model while it lives: Data and Line resources, its layout file
// in the test's folder.
class CurrentModel
{
public:
    CurrentModel()
        : model_(TestEnvironment::instance()->tempDir() + "/layout.ini",
                 QList<ResourceType>{ResourceType::Data, ResourceType::Line})
    {
        model_.load();
        ModelManager* model = &model_;
        setCurrentModelManagerProvider([model] { return model; });
    }
    ~CurrentModel() { setCurrentModelManagerProvider(nullptr); }

    CurrentModel(const CurrentModel&) = delete;
    CurrentModel& operator=(const CurrentModel&) = delete;

    ModelManager* model() { return &model_; }

private:
    ModelManager model_;
};

} // namespace CustomizeTest
