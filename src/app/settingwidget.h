#pragma once

#include <QWidget>

class QKeyEvent;
class QSettings;
class QSpinBox;

// The page of the main window's menu that sets how often the data windows and
// the charts are redrawn and how much memory the text views may hold. Each
// value is applied and stored as soon as its editing finishes, and once when
// the page is made, so the stored values take effect at start.
class SettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SettingWidget(QWidget* parent = nullptr);
    ~SettingWidget() override;

    QSpinBox* dataFpsBox() const { return dataFpsBox_; }
    QSpinBox* chartFpsBox() const { return chartFpsBox_; }
    QSpinBox* maximumMemoryBox() const { return maximumMemoryBox_; }

    // The values in effect.
    int dataRefreshFps() const { return dataRefreshFps_; }
    int chartRefreshFps() const { return chartRefreshFps_; }
    int maximumMemoryMb() const { return maximumMemoryMb_; }

    // The timer interval a refresh manager uses for a rate: 1000 / fps ms.
    static int refreshIntervalMs(int fps);

    static const QString kDataRefreshFpsKey;  // "DataRefreshFPS"
    static const QString kChartRefreshFpsKey; // "ChartRefreshFPS"
    static const QString kMaximumMemoryKey;   // "MaximumMemory"
    static constexpr int kDefaultDataRefreshFps = 10;
    static constexpr int kDefaultChartRefreshFps = 30;
    static constexpr int kDefaultMaximumMemoryMb = 200;
    static constexpr int kMinimumFps = 1;
    static constexpr int kMaximumFps = 120;
    static constexpr int kMinimumMemoryMb = 50;
    static constexpr int kMaximumMemoryMb = 10240;

protected:
    // Return and Enter end an edit in a box and stop here: in the menu they
    // would otherwise go on to the menu and trigger one of its entries.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Backtab go from box to box, and past the first or last on to
    // the menu's other entries.
    bool focusNextPrevChild(bool next) override;

private:
    void handleDataFps();
    void handleChartFps();
    void handleMaximumMemory();
    // Stores a value that differs from the stored one.
    void store(const QString& key, int value);

    // The data refresh manager of the model/view managers and the common
    // refresh manager (decoder-owned windows) take the data rate here.
    void applyDataRefreshRate(int fps);
    // The chart refresh manager of the model/view managers takes the chart
    // rate here.
    void applyChartRefreshRate(int fps);
    // The common refresh manager is switched on here.
    void enableCommonRefresh();

    QSettings* settings_;
    QSpinBox* dataFpsBox_;
    QSpinBox* chartFpsBox_;
    QSpinBox* maximumMemoryBox_;
    int dataRefreshFps_ = kDefaultDataRefreshFps;
    int chartRefreshFps_ = kDefaultChartRefreshFps;
    int maximumMemoryMb_ = kDefaultMaximumMemoryMb;
};
