#pragma once

#include "ModelView/Model/resourcetype.h"
#include "customize_protocol/customizejson.h"

#include <QList>
#include <QStringList>

namespace CustomizeProtocol {

// Redirects the parsers of the calling thread, for its lifetime, to a
// library and to lists of its own instead of the shared gItemsLib_,
// gVariantNames_ and gNeededResourceTypes. A protocol holds one while it
// decodes: blocks that it builds for ids seen for the first time then
// resolve "import" against the library its file was loaded with, and what
// they register stays with the protocol, whatever the GUI thread is loading
// meanwhile. Scopes nest.
class ParseScope
{
public:
    ParseScope(const Json* itemsLib, QStringList* variantNames, QList<ResourceType>* neededTypes);
    ~ParseScope();

    ParseScope(const ParseScope&) = delete;
    ParseScope& operator=(const ParseScope&) = delete;

    // The innermost scope of the calling thread, or null.
    static ParseScope* current();

    const Json* itemsLib() const { return itemsLib_; }
    QStringList* variantNames() const { return variantNames_; }
    QList<ResourceType>* neededTypes() const { return neededTypes_; }

private:
    const Json* itemsLib_;
    QStringList* variantNames_;
    QList<ResourceType>* neededTypes_;
    ParseScope* previous_;
};

} // namespace CustomizeProtocol
