/*
 * Ties two calls to a scope; if the first one throws, no guard was built and the second does not
 * run.
 */
#include "common/dothem.h"

DoThem::DoThem(const Action& before, Action after)
    : after_(std::move(after))
{
    if (!after_)
        throw std::bad_function_call();
    before();
}

DoThem::~DoThem()
{
    after_();
}
