#pragma once

#include <QWidget>

// Base of every data window a producer supplies through its
// DataWidgetBaseFactory. The data resource calls updateData on every refresh
// of a visible window whose item is marked updated (GUI thread).
class DataWidgetBase : public QWidget
{
    Q_OBJECT
public:
    explicit DataWidgetBase(QWidget* parent = nullptr);

    virtual void updateData();
};
