/*
 * Builds a text label whose own font is copied, set bold and put back.
 */
#include "common/widgets/zboldlabel.h"

ZBoldLabel::ZBoldLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
}
