#pragma once

#include <QLabel>

// A label in its own font at bold weight.
class ZBoldLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZBoldLabel(const QString& text, QWidget* parent = nullptr);
};
