#pragma once

#include <QPlainTextEdit>

// A plain text view in the program's monospace font.
class ZPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ZPlainTextEdit(QWidget* parent = nullptr);
};
