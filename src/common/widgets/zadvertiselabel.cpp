/*
 * Defines the defaulted constructor of a class that carries no state.
 */
#include "common/widgets/zadvertiselabel.h"

ZAdvertiseLabel::ZAdvertiseLabel() = default;
