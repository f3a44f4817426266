#pragma once

#include <QWidget>

class ChartResourceItem;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class ZColorLabel;
class ZColorTextLabel;
class ZPopupShadowWindow;

// The one-line settings row of a chart resource: a check box that shows or
// hides the resource and its name in its colour. A right click opens a
// pop-up with the container choice, the colour and the settings of the
// kind. Every control writes into the item; the row shows the item again
// whenever the item reports a changed column (updateUi).
class ChartResourceSettingWidget : public QWidget
{
    Q_OBJECT
public:
    ChartResourceSettingWidget(ChartResourceItem* item, QWidget* parent);

    ChartResourceItem* item() const { return item_; }
    // Shows every column of the item.
    void initSettings();
    // Appends the kind's controls to the pop-up, in list order.
    void appendDetailsWidgets(const QList<QWidget*>& widgets);

    QCheckBox* visibleBox() const { return visibleBox_; }
    ZColorTextLabel* nameLabel() const { return nameLabel_; }
    QComboBox* containerBox() const { return containerBox_; }
    ZColorLabel* colorLabel() const { return colorLabel_; }
    ZPopupShadowWindow* popupWindow() const { return popup_; }

public slots:
    // Shows the item's current value of the column.
    virtual void updateUi(int column);
    // Moves the resource to the named container (column 3).
    void handleWindowChanged(const QString& name);

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QHBoxLayout* rowLayout_;

private:
    ChartResourceItem* item_;
    QCheckBox* visibleBox_;
    ZColorTextLabel* nameLabel_ = nullptr;
    ZPopupShadowWindow* popup_;
    QVBoxLayout* detailsLayout_;
    QComboBox* containerBox_;
    ZColorLabel* colorLabel_ = nullptr;
};
