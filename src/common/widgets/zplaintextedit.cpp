/*
 * Gives a plain text editor the font that monospaceFont() returns.
 */
#include "common/widgets/zplaintextedit.h"

#include "common/widgets/zfont.h"

ZPlainTextEdit::ZPlainTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFont(monospaceFont());
}
