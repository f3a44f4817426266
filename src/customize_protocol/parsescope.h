#pragma once

#include "ModelView/Model/resourcetype.h"
#include "customize_protocol/customizejson.h"

#include <QList>
#include <QStringList>

namespace CustomizeProtocol {

// Redirects the parsers of the calling thread, for its lifetime, to a
// library and to lists of its own instead of the shared gItemsLib_,
// gVariantNames_ and gNeededResourceTypes. A protocol holds one while it
// decodes: whatever blocks built meanwhile register stays with the
// protocol, whatever the GUI thread is loading meanwhile. Scopes nest.
class ParseScope
{
public:
    // Tag of a scope whose descriptions were resolved through the items
    // library beforehand (resolveBlockDescription).
    struct Resolved
    {
    };

    ParseScope(const Json* itemsLib, QStringList* variantNames, QList<ResourceType>* neededTypes);
    // Descriptions parsed in this scope are taken as they stand: an
    // "import" is not looked up again (transformFromLib returns the item
    // unchanged). Names and kinds go to the enclosing scope's lists, or to
    // lists of this scope when there is none, never to the shared ones.
    explicit ParseScope(Resolved);
    ~ParseScope();

    ParseScope(const ParseScope&) = delete;
    ParseScope& operator=(const ParseScope&) = delete;

    // The innermost scope of the calling thread, or null.
    static ParseScope* current();

    const Json* itemsLib() const { return itemsLib_; }
    QStringList* variantNames() const { return variantNames_; }
    QList<ResourceType>* neededTypes() const { return neededTypes_; }
    bool descriptionsResolved() const { return resolved_; }

private:
    const Json* itemsLib_;
    QStringList* variantNames_;
    QList<ResourceType>* neededTypes_;
    ParseScope* previous_;
    bool resolved_ = false;
    QStringList ownVariantNames_;
    QList<ResourceType> ownNeededTypes_;
};

} // namespace CustomizeProtocol
