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

ParseScope::~ParseScope()
{
    innermost = previous_;
}

ParseScope* ParseScope::current()
{
    return innermost;
}

} // namespace CustomizeProtocol
