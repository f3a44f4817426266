#pragma once

#include <QWidget>

class QLabel;

// A name and a value side by side, as every live data window shows them.
class ZLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ZLabel(QWidget* parent = nullptr);
    // The value is shown in the monospace font; a count above 0 fixes the
    // value's width to that many characters.
    ZLabel(const QString& name, QWidget* parent, int count);

    // Sets the value only when it differs from the text shown.
    void setText(const QString& text);
    // Fixes the width of the whole pair to count characters of the value font.
    void setFixedCharacterCount(int count);
    // true: the name sits right next to the value; false: it is left-aligned.
    void setNameContentClose(bool close);

    QLabel* nameLabel() const { return name_; }
    QLabel* valueLabel() const { return value_; }

private:
    QLabel* name_;
    QLabel* value_;
};
