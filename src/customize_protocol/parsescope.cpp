/*
 * Keeps a per-thread chain of scopes, each remembering the one it displaced.
 */
#include "customize_protocol/parsescope.h"

namespace CustomizeProtocol {

namespace {
thread_local ParseScope* innermost = nullptr;
} // namespace

ParseScope::ParseScope(const Json* itemsLib, QStringList* variantNames, QList<ResourceType>* neededTypes)
    : itemsLib_(itemsLib)
    , variantNames_(variantNames)
    , neededTypes_(neededTypes)
    , previous_(innermost)
{
    innermost = this;
}

// Each list is inherited separately, so an enclosing scope that lacks one of them gets this
// scope's own list for that one.
ParseScope::ParseScope(Resolved)
    : itemsLib_(innermost ? innermost->itemsLib_ : nullptr)
    , variantNames_(innermost && innermost->variantNames_ ? innermost->variantNames_ : &ownVariantNames_)
    , neededTypes_(innermost && innermost->neededTypes_ ? innermost->neededTypes_ : &ownNeededTypes_)
    , previous_(innermost)
    , resolved_(true)
{
    innermost = this;
}

ParseScope::~ParseScope()
{
    // Correct just when scopes end in reverse order of creation, as local variables do.
    innermost = previous_;
}

ParseScope* ParseScope::current()
{
    return innermost;
}

} // namespace CustomizeProtocol
