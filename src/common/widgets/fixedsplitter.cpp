/*
 * Gives QSplitter handles of the type FixedSplitterHandle, whose press and release handling frees
 * and fixes the panes.
 */
#include "common/widgets/fixedsplitter.h"

#include "common/widgets/fixedsplitterhandle.h"

FixedSplitter::FixedSplitter(QWidget* parent)
    : QSplitter(parent)
{
}

FixedSplitter::FixedSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
}

QSplitterHandle* FixedSplitter::createHandle()
{
    return new FixedSplitterHandle(orientation(), this);
}
