#pragma once

#include "ModelView/View/Resource/baseresource.h"
#include "ModelView/View/Resource/chartresourcesettingwidget.h"

#include <QColor>
#include <QPointer>

class ChartResourceItem;
class ChartResourceSettingWidget;

// Base of the chart resources: the one-line setting row the chart containers
// show in their series panel, and the colour column.
class ChartResource : public BaseResource
{
    Q_OBJECT
public:
    // Takes the setting widget (made for the same item, without a parent)
    // and hides it.
    ChartResource(ChartResourceItem* item, ChartResourceSettingWidget* settingWidget, QObject* parent);
    // Deletes the setting widget.
    ~ChartResource() override;

    ChartResourceSettingWidget* settingWidget() const { return settingWidget_; }

    // Columns 0 to 4 as BaseResource; column 5 ("Color") calls
    // handleColorChanged with shownColor(); others nothing.
    void updateSetting(int column) override;
    // What the resource draws in: the item's colour, or a variant of it
    // that stands out from the scheme's background (seriesColor).
    QColor shownColor() const;
    // Shows every column of the item in the setting widget.
    void handleInitFinished() override;

public slots:
    virtual void handleColorChanged(const QColor& color) = 0;

protected:
    QPointer<ChartResourceSettingWidget> settingWidget_;
};
