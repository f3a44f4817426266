#pragma once

#include "customize_protocol/customizejson.h"

namespace CustomizeProtocol {

// The items library: item name to item description, merged from the "items"
// of the description files of the load in progress (JSON Merge Patch). Null
// before the first load and at the start of every load. GUI thread.
extern Json gItemsLib_;

// An item holding "import" becomes a copy of the library entry of that name,
// as a whole (the item's other keys are not used, and the entry is not
// resolved again); any other item is returned unchanged. A name the library
// does not hold throws ParseException with the name followed by " do not
// exist in items lib". Looks in the library of the calling thread's
// ParseScope when there is one; in a scope of resolved descriptions the
// item is returned unchanged.
Json transformFromLib(const Json& item);

// A block description (a list of items, or an object of them) with every
// item resolved through the library as its block would resolve it, down
// through the "block_id" and "block" of the id-tagged items it holds. A block
// built from the result in a ParseScope of resolved descriptions is the
// block built from the original, without a look at the library.
Json resolveBlockDescription(const Json& block);

} // namespace CustomizeProtocol
