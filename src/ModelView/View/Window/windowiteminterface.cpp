/*
 * Gives the interface a virtual destructor, so nodes can be deleted through it.
 */
#include "ModelView/View/Window/windowiteminterface.h"

WindowItemInterface::~WindowItemInterface() = default;
