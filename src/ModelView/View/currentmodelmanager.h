#pragma once

#include <QString>

#include <functional>

class ModelManager;

// The protocol that is current in the main window and the model its decoders
// publish into. This is the place where the model/view managers plug in: they
// install the two providers when they are made and clear them (empty
// functions) when they go. Until then there is no current model (null) and no
// current protocol name (empty).
//
// The providers may be asked from any thread (the frame-processing thread asks
// for every frame), so they must be cheap and safe to call there. Installing
// a provider is guarded against those calls.
using CurrentModelManagerProvider = std::function<ModelManager*()>;
using CurrentProtocolNameProvider = std::function<QString()>;

void setCurrentModelManagerProvider(CurrentModelManagerProvider provider);
void setCurrentProtocolNameProvider(CurrentProtocolNameProvider provider);

// The model manager of the current protocol, or null.
ModelManager* currentModelManager();
// The name of the current protocol, or an empty text.
QString currentProtocolName();
