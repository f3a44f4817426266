/*
 * Defines the defaulted constructor out of line; it does no work.
 */
#include "common/widgets/template.h"

Template::Template() = default;
