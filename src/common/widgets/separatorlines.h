#pragma once

class QFrame;
class QWidget;

// Separator lines for forms and tool rows; the new frame is a child of parent.
// Vertical: VLine, Sunken, size policy Fixed x Preferred.
QFrame* generateVerticalLine(QWidget* parent);
// Horizontal: HLine, Sunken, size policy Preferred x Fixed.
QFrame* generateHorizontalLine(QWidget* parent);
