#pragma once

#include "ModelView/View/Resource/baseresource.h"
#include "ModelView/View/Resource/datawidgetbase.h"

#include <QPointer>

class DataResourceItem;
class DataWidgetBase;
class QScrollArea;
class QWidget;

// Shows a Data resource as the window its item's factory builds, inside a
// scroll area that the data container shows as a tab. Refreshed in the GUI
// thread.
class DataResource : public BaseResource
{
    Q_OBJECT
public:
    DataResource(DataResourceItem* item, QWidget* parent);
    // Deletes the scroll area together with the data window.
    ~DataResource() override;

    // The scroll area holding the data window.
    QWidget* widget() const;
    DataWidgetBase* dataWidget() const { return dataWidget_; }
    // Takes the scroll area back from a container: hidden, and a child of
    // the resource's own parent again.
    void releaseWidget();

    void handleVisibleChanged(bool visible) override;
    void handleDataChanged() override;

private:
    QPointer<QScrollArea> scrollArea_;
    QPointer<DataWidgetBase> dataWidget_;
};
