#pragma once

#include "ModelView/View/Container/basecontainer.h"

class ChartContainerItem;
class ChartContainerSplitter;
class QDoubleSpinBox;
class QGridLayout;
class QScrollArea;
class QSpinBox;
class ZPopupShadowWindow;

// The body every chart kind shares: a series panel on the left with one
// settings row per resource, a chart area on the right, a splitter between
// them whose position is kept in the item ("SeriesWidgetWidth"), and a
// "Select All Series" button.
class ChartContainer : public BaseContainer
{
    Q_OBJECT
public:
    ChartContainer(ChartContainerItem* item, QWidget* parent);
    // Gives the settings rows still shown back to their resources.
    ~ChartContainer() override;

    // The row of a resource that is not fixed goes into the series panel.
    void handleResourceAdded(BaseResource* resource) override;
    void handleResourceRemoved(BaseResource* resource) override;
    // Columns 0 to 2 as the base; 3 the series panel's width.
    void updateSetting(int column) override;

    // The series panel is as wide as the item says, but at most half the
    // container: in a narrow window the chart keeps room to be read.
    static int seriesPanelWidth(int stored, int containerWidth);

    // One axis row of a "Plot settings" pop-up: label, minimum and maximum
    // box; a column above 3 is written by the box when its editing ends.
    void generateAxisWidget(QGridLayout* grid, int& row, const QString& label, int minColumn, QDoubleSpinBox* minBox,
                            int maxColumn, QDoubleSpinBox* maxBox);
    // One grid-count row (1 to 1000) writing the column; returns the box.
    QSpinBox* generateGridWidget(QGridLayout* grid, int& row, const QString& label, int column);

    // The "Plot settings" tool button and its pop-up, once made.
    QToolButton* plotSettingsButton() const { return plotSettingsButton_; }
    ZPopupShadowWindow* plotSettings() const { return popup_; }

    QScrollArea* seriesPanel() const { return seriesPanel_; }
    ChartContainerSplitter* splitter() const { return splitter_; }
    QToolButton* selectAllButton() const { return selectAllButton_; }
    int seriesRowCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A new colour scheme (told as a style change): the resources draw in
    // the variants of their colours for the new background.
    void changeEvent(QEvent* event) override;

    // Makes the settings button in the tool bar (with the tool tip) and the
    // pop-up it opens; returns the layout of the pop-up's content.
    QVBoxLayout* createPlotSettings(const QString& toolTip);
    // A grid for axis rows, headed by the minimum and maximum titles; row is
    // set to the first row below the heading.
    static QGridLayout* createAxisGrid(int& row, const QString& minTitle, const QString& maxTitle);

    QVBoxLayout* seriesLayout_;
    QVBoxLayout* chartLayout_;
    ZPopupShadowWindow* popup_ = nullptr;
    QToolButton* plotSettingsButton_ = nullptr;

private:
    void takeRow(BaseResource* resource);
    void applySeriesPanelWidth();

    QScrollArea* seriesPanel_;
    ChartContainerSplitter* splitter_;
    QToolButton* selectAllButton_;
    int storedSeriesWidth_ = 0;
};
