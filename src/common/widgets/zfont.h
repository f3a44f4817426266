#pragma once

#include <QFont>

// The program-wide monospace font, built once; every call returns a copy.
QFont monospaceFont();

// Pixel width of n "0" characters in the font.
int fontWidth(const QFont& font, int n);
