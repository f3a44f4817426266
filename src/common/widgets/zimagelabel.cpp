/*
 * Defines the constructor out of line; it sets up no state.
 */
#include "common/widgets/zimagelabel.h"

ZImageLabel::ZImageLabel() = default;
