#pragma once

#include <QObject>

class QWidget;

// Maker of the pages of a ZMultiPageWidget.
class ZIPageFactory : public QObject
{
    Q_OBJECT
public:
    explicit ZIPageFactory(QObject* parent = nullptr);

    virtual QWidget* createPage(QWidget* parent) = 0;

    // Whether pages made from now on let the user edit their contents.
    void setEditable(bool editable) { editable_ = editable; }
    bool isEditable() const { return editable_; }

private:
    bool editable_ = true;
};
