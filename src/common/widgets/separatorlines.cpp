/*
 * Builds both separator lines through one helper, so that they differ only in shape and in the
 * direction that keeps a Fixed size policy: the thickness is fixed, the length can follow the
 * layout.
 */
#include "common/widgets/separatorlines.h"

#include <QFrame>

namespace {
QFrame* makeLine(QWidget* parent, QFrame::Shape shape, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setSizePolicy(horizontal, vertical);
    return line;
}
} // namespace

QFrame* generateVerticalLine(QWidget* parent)
{
    return makeLine(parent, QFrame::VLine, QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QFrame* generateHorizontalLine(QWidget* parent)
{
    return makeLine(parent, QFrame::HLine, QSizePolicy::Preferred, QSizePolicy::Fixed);
}
