#pragma once

#include <QLabel>

// A label for a value that changes many times a second. It paints its whole
// rectangle itself, background included, so a new text repaints the label
// alone and not also every widget beneath it (the style sheet paints a
// label's background, but Qt cannot know that and paints what lies beneath
// first).
class ZOpaqueLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZOpaqueLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
