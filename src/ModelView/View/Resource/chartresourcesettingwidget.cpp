/*
 * Builds the row for one chart item: a check box and a coloured name, plus a popup with further
 * controls that opens on a right click. Edits are written to the item, not to the resource that
 * draws it. The item's dataChanged signal then brings them back through updateUi(), so the row
 * also follows changes made elsewhere. The container list is filled each time the popup is about
 * to open, not at construction.
 */
#include "ModelView/View/Resource/chartresourcesettingwidget.h"

#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/chartresourceitem.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/zcolorlabel.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/widgets/zpopupshadowwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

ChartResourceSettingWidget::ChartResourceSettingWidget(ChartResourceItem* item, QWidget* parent)
    : QWidget(parent)
    , item_(item)
{
    // The name label gets all the stretch, so the check box keeps its natural width at the left.
    rowLayout_ = new QHBoxLayout(this);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    visibleBox_ = new QCheckBox(this);
    rowLayout_->addWidget(visibleBox_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel_ = new ZColorTextLabel(this);
    nameLabel_->setChangeColorEnabled(false);
    rowLayout_->addWidget(nameLabel_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The series' name names its check box for screen readers.
    nameLabel_->setBuddy(visibleBox_);

    popup_ = new ZPopupShadowWindow(this);
    popup_->contentLayout()->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(popup_);
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(content);
    // Lets the details widget grow to the width of the scroll area, and scroll once it no longer
    // fits.
    scrollArea->setWidgetResizable(true);
    contentLayout->addWidget(scrollArea);
    auto* details = new QWidget(scrollArea);
    detailsLayout_ = new QVBoxLayout(details);
    scrollArea->setWidget(details);
    popup_->contentLayout()->addWidget(content);

    containerBox_ = new QComboBox(details);
    colorLabel_ = new ZColorLabel(item_->color(), details);
    colorLabel_->setText(tr("color"));
    // Widgets appended later are placed below these two, in the order they are given.
    appendDetailsWidgets({containerBox_, colorLabel_});

    // clicked is emitted for user actions only, so setChecked() in updateUi() does not write the
    // value back to the item.
    connect(visibleBox_, &QCheckBox::clicked, this,
            [this](bool checked) { item_->setData(BaseResourceItem::VisibleColumn, checked); });
    // activated likewise reports only a choice made by the user, even when the entry chosen is the
    // current one.
    connect(containerBox_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { handleWindowChanged(containerBox_->itemText(index)); });
    connect(colorLabel_, &ZColorLabel::colorChanged, this,
            [this](QColor color) { item_->setData(ChartResourceItem::ColorColumn, color); });
    connect(item_, &BaseItem::dataChanged, this, &ChartResourceSettingWidget::updateUi);
}

void ChartResourceSettingWidget::initSettings()
{
    // Columns without a control here fall through to the default case of updateUi(), so going
    // through all of them does no harm.
    for (int column = 0; column < item_->columns(); ++column)
        updateUi(column);
}

void ChartResourceSettingWidget::appendDetailsWidgets(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets)
        detailsLayout_->addWidget(widget);
}

void ChartResourceSettingWidget::updateUi(int column)
{
    switch (column) {
    case BaseResourceItem::NameColumn:
        nameLabel_->setText(item_->name());
        break;
    case BaseResourceItem::ContainerNameColumn:
        // The box is not editable, so a name missing from its list changes nothing. Before the
        // first right click the list is empty, and the name is selected when the popup is
        // prepared.
        containerBox_->setCurrentText(item_->containerName());
        break;
    case BaseResourceItem::VisibleColumn:
        visibleBox_->setChecked(item_->isVisible());
        break;
    case ChartResourceItem::ColorColumn: {
        // The name as the series is drawn; the swatch shows the colour chosen.
        const QColor color = item_->color();
        nameLabel_->setColor(seriesColor(color));
        colorLabel_->setColor(color);
        break;
    }
    default:
        break;
    }
}

void ChartResourceSettingWidget::handleWindowChanged(const QString& name)
{
    // Only the item is changed here; whoever follows its container column does the move.
    item_->setData(BaseResourceItem::ContainerNameColumn, name);
}

void ChartResourceSettingWidget::changeEvent(QEvent* event)
{
    // The base class handles every event first; the code below only adds the recolouring.
    QWidget::changeEvent(event);
    // A new colour scheme (a new application style sheet): the name takes
    // the variant of its colour for the new background. The colour is the
    // swatch's, which shows the item's: a row handed back to its resource
    // is restyled too, also while its item goes.
    if (event->type() == QEvent::StyleChange && nameLabel_ && colorLabel_)
        nameLabel_->setColor(seriesColor(colorLabel_->color()));
}

void ChartResourceSettingWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons keep the default handling, so the parent widget can still receive the event.
    if (event->button() != Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Refilling must not move the resource.
    disconnect(containerBox_, &QComboBox::currentTextChanged, this, &ChartResourceSettingWidget::handleWindowChanged);
    // Clearing the box and adding the first entry both change the current text. With containers A
    // and B and the item in B, the refill passes through an empty text and A before B is selected;
    // with the connection in place, each would be written to the item as its container.
    containerBox_->clear();
    // An item without a model leaves the list empty.
    if (BaseResourceModel* table = item_->resourceModel())
        containerBox_->addItems(table->containerNames());
    // Must come before the reconnection, so that restoring the current container does not count as
    // a choice.
    containerBox_->setCurrentText(item_->containerName());
    // Each right click removes the connection before making it again, so repeated clicks never
    // stack up several.
    connect(containerBox_, &QComboBox::currentTextChanged, this, &ChartResourceSettingWidget::handleWindowChanged);
    // Opened last, at the pointer's screen position, so the popup appears with its list already up
    // to date.
    popup_->popup(event->globalPos());
}
