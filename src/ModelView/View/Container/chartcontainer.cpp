/*
 * Builds the body that chart kinds share and keeps the series panel in step with the container's
 * resources and size. Settings rows are borrowed: a resource lends its row while it is shown here,
 * and takeRow() hands it back on removal or destruction. The panel's width travels from a splitter
 * move into the item, and updateSetting() reads it from there before applySeriesPanelWidth()
 * limits and applies it. For the settings pop-up, createAxisGrid() starts the row counter that
 * generateAxisWidget() and generateGridWidget() then advance.
 */
#include "ModelView/View/Container/chartcontainer.h"

#include "ModelView/Model/Container/chartcontaineritem.h"
#include "ModelView/Model/Resource/baseresourceitem.h"
#include "ModelView/Model/Resource/chartresourceitem.h"
#include "ModelView/View/Container/chartcontainersplitter.h"
#include "ModelView/View/Resource/chartresource.h"
#include "ModelView/View/Resource/chartresourcesettingwidget.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/zfitscrollarea.h"
#include "common/widgets/zpopupshadowwindow.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The largest single-precision value, the range of every axis box.
constexpr double kAxisLimit = 3.4028234663852886e38;
}

ChartContainer::ChartContainer(ChartContainerItem* item, QWidget* parent)
    : BaseContainer(item, parent)
{
    seriesPanel_ = new QScrollArea(this);
    auto* seriesWidget = new QWidget(seriesPanel_);
    seriesLayout_ = new QVBoxLayout(seriesWidget);
    seriesLayout_->setContentsMargins(0, 0, 0, 0);
    seriesLayout_->setSpacing(0);
    // The stretch stays the last item: it holds the rows at the top, and seriesRowCount() counts
    // on it being the one item that is not a row.
    seriesLayout_->addStretch(1);
    seriesPanel_->setWidget(seriesWidget);
    seriesPanel_->setWidgetResizable(true);
    seriesPanel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    seriesPanel_->setStyleSheet(QStringLiteral("QScrollArea{border: 0px}"));

    auto* chartWidget = new QWidget(this);
    chartLayout_ = new QVBoxLayout(chartWidget);
    chartLayout_->setContentsMargins(0, 0, 0, 0);
    chartLayout_->setSpacing(0);

    splitter_ = new ChartContainerSplitter(seriesPanel_, chartWidget, this);
    splitter_->setStretchFactor(1, 1);
    contentLayout_->addWidget(splitter_);

    selectAllButton_ = new QToolButton(toolBar_);
    selectAllButton_->setCheckable(true);
    selectAllButton_->setChecked(true);
    selectAllButton_->setIcon(viewIcon(EIconGeneral::kSelectAll));
    selectAllButton_->setToolTip(tr("Select All Series"));
    toolBar_->addWidget(selectAllButton_);

    // The width goes into the item rather than to the panel; the limit of half the container is
    // applied later, when the width is read back.
    connect(splitter_, &ChartContainerSplitter::moveFinished, this,
            [this](int width) { item_->setData(ChartContainerItem::SeriesWidgetWidthColumn, width); });
    // clicked() comes from a click and not from setChecked(), so code can change the button's
    // state without showing or hiding resources.
    connect(selectAllButton_, &QToolButton::clicked, this, [this](bool checked) {
        // Looping over a copy keeps the iteration valid should setVisible() lead to a change of
        // resources_.
        const QList<BaseResource*> resources = resources_;
        for (BaseResource* resource : resources)
            resource->setVisible(checked);
    });
}

// The rows must leave before QWidget's destructor deletes the children, or they would go with the
// panel. Every resource still listed must be alive here, as takeRow() uses it.
ChartContainer::~ChartContainer()
{
    // The rows belong to their resources.
    for (BaseResource* resource : qAsConst(resources_))
        takeRow(resource);
}

int ChartContainer::seriesRowCount() const
{
    return seriesLayout_->count() - 1; // without the closing stretch
}

void ChartContainer::handleResourceAdded(BaseResource* resource)
{
    auto* chart = qobject_cast<ChartResource*>(resource);
    if (!chart || resource->item()->isFixed() || !chart->settingWidget())
        return;
    ChartResourceSettingWidget* row = chart->settingWidget();
    // Inserted just before the stretch: with two rows the layout holds three items, and the new
    // row gets index 2.
    seriesLayout_->insertWidget(seriesRowCount(), row);
    // takeRow() hides a row explicitly, and a layout does not show such a widget again by itself,
    // so a returning row needs this.
    row->show();
}

void ChartContainer::handleResourceRemoved(BaseResource* resource)
{
    takeRow(resource);
}

void ChartContainer::takeRow(BaseResource* resource)
{
    auto* chart = qobject_cast<ChartResource*>(resource);
    if (!chart || !chart->settingWidget())
        return;
    ChartResourceSettingWidget* row = chart->settingWidget();
    // A row that is not in this panel, such as that of a fixed resource, keeps its parent and
    // visibility.
    if (seriesLayout_->indexOf(row) < 0)
        return;
    row->hide();
    // This ends only the layout's hold; the row remains a child of the panel's widget until its
    // parent is cleared.
    seriesLayout_->removeWidget(row);
    // Not deleted with this container's panel.
    row->setParent(nullptr);
}

// Columns above 3 do nothing here; a chart kind that has them must handle them in its own
// override.
void ChartContainer::updateSetting(int column)
{
    if (column <= BaseContainerItem::AsDefaultColumn) {
        BaseContainer::updateSetting(column);
    } else if (column == ChartContainerItem::SeriesWidgetWidthColumn) {
        storedSeriesWidth_ = item_->data(column, Qt::DisplayRole).toInt();
        applySeriesPanelWidth();
    }
}

int ChartContainer::seriesPanelWidth(int stored, int containerWidth)
{
    // A stored 300 stays 300 in a container 1000 wide but becomes 200 in one 400 wide; a negative
    // value gives 0.
    return qMax(0, qMin(stored, containerWidth / 2));
}

void ChartContainer::resizeEvent(QResizeEvent* event)
{
    BaseContainer::resizeEvent(event);
    // The stored width is left as it was, so the panel grows back when the container widens again.
    applySeriesPanelWidth();
}

void ChartContainer::changeEvent(QEvent* event)
{
    BaseContainer::changeEvent(event);
    if (event->type() != QEvent::StyleChange)
        return;
    for (BaseResource* resource : qAsConst(resources_)) {
        if (auto* chartResource = qobject_cast<ChartResource*>(resource))
            chartResource->updateSetting(ChartResourceItem::ColorColumn);
    }
}

void ChartContainer::applySeriesPanelWidth()
{
    const int width = seriesPanelWidth(storedSeriesWidth_, this->width());
    // Both limits equal the width only once it has been fixed, so a first width of 0 still gets
    // through, while later resizes that change nothing leave the splitter's sizes alone.
    if (seriesPanel_->minimumWidth() == width && seriesPanel_->maximumWidth() == width)
        return;
    seriesPanel_->setFixedWidth(width);
    // The chart takes what the panel gives up: a shown splitter keeps the
    // sizes its panes had.
    if (splitter_->isVisible())
        splitter_->setSizes({width, qMax(0, splitter_->width() - width - splitter_->handleWidth())});
}

void ChartContainer::generateAxisWidget(QGridLayout* grid, int& row, const QString& label, int minColumn,
                                        QDoubleSpinBox* minBox, int maxColumn, QDoubleSpinBox* maxBox)
{
    // The range is set before any value: a spin box clamps to its range, which by default ends at
    // 99.99.
    minBox->setRange(-kAxisLimit, kAxisLimit);
    maxBox->setRange(-kAxisLimit, kAxisLimit);
    // A column of 3 or less leaves the box unconnected. editingFinished() is not emitted by
    // setValue(), so showing the item's value in the box does not write it back.
    if (minColumn > ChartContainerItem::SeriesWidgetWidthColumn) {
        connect(minBox, &QDoubleSpinBox::editingFinished, this,
                [this, minColumn, minBox] { item_->setData(minColumn, minBox->value()); });
    }
    if (maxColumn > ChartContainerItem::SeriesWidgetWidthColumn) {
        connect(maxBox, &QDoubleSpinBox::editingFinished, this,
                [this, maxColumn, maxBox] { item_->setData(maxColumn, maxBox->value()); });
    }
    auto* text = new QLabel(label);
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(text, row, 0);
    grid->addWidget(minBox, row, 1);
    grid->addWidget(maxBox, row, 2);
    ++row;
}

QSpinBox* ChartContainer::generateGridWidget(QGridLayout* grid, int& row, const QString& label, int column)
{
    auto* box = new QSpinBox();
    // At least 1, because ChartContainer2D::showGridCount() sets one tick more than the count, and
    // a value axis needs two ticks.
    box->setRange(1, 1000);
    connect(box, &QSpinBox::editingFinished, this, [this, column, box] { item_->setData(column, box->value()); });
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(box, row, 1);
    ++row;
    return box;
}

// Meant to be called once per container: another call would add a second button and replace
// popup_, which both buttons would then open.
QVBoxLayout* ChartContainer::createPlotSettings(const QString& toolTip)
{
    plotSettingsButton_ = new QToolButton(toolBar_);
    plotSettingsButton_->setIcon(viewIcon(EIconGeneral::kSetting));
    plotSettingsButton_->setToolTip(toolTip);
    toolBar_->addWidget(plotSettingsButton_);

    popup_ = new ZPopupShadowWindow(this);
    popup_->setMaximumWidth(200);
    // The settings scroll up and down where the screen is lower than they
    // are (a small screen, a large font): the pop-up stays on the screen.
    auto* area = new ZFitScrollArea(popup_);
    area->setObjectName(QStringLiteral("QAbstractScrollArea_WithoutBorder"));
    area->setShrinksAlong(Qt::Vertical);
    auto* content = new QWidget(area);
    auto* contentLayout = new QVBoxLayout(content);
    area->setWidget(content);
    popup_->contentLayout()->addWidget(area);
    connect(plotSettingsButton_, &QToolButton::clicked, this, [this] { popup_->popup(); });
    return contentLayout;
}

QGridLayout* ChartContainer::createAxisGrid(int& row, const QString& minTitle, const QString& maxTitle)
{
    // The grid has no parent yet; the caller must put it into a layout, which gives its labels and
    // boxes their parent widget. Column 0 of the heading stays empty above the axis labels, and
    // row leaves here as 1.
    auto* axisGrid = new QGridLayout();
    row = 0;
    axisGrid->addWidget(new QLabel(minTitle), row, 1);
    axisGrid->addWidget(new QLabel(maxTitle), row, 2);
    ++row;
    return axisGrid;
}
