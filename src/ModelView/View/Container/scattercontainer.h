#pragma once

#include "ModelView/View/Container/chartcontainer2d.h"

#include <QPixmap>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QTimer;
class QToolButton;
class ScatterContainerItem;
class ZPopupShadowWindow;

// The container of the 2-D scatter kind: positions in a plane with tracks.
// Its "Plot settings" pop-up holds the axis ranges and grid counts, the
// equal ratio of X and Y, a background map placed at chart coordinates, the
// track length of all its resources and show-all switches.
class ScatterContainer : public ChartContainer2D
{
    Q_OBJECT
public:
    // A map picture larger than this many pixels, or wider or higher than
    // kMaximumMapSide, is refused before it is decoded; the canvas the map
    // view is cut from is drawn at a smaller scale rather than beyond them.
    static constexpr qint64 kMaximumMapPixels = 32LL * 1024 * 1024;
    static constexpr int kMaximumMapSide = 32767;

    ScatterContainer(ScatterContainerItem* item, QWidget* parent);

    void updateSetting(int column) override;
    // Draws the map once every column is applied.
    void handleInitFinished() override;

    // Loads the map picture; false (and the old map kept) when the file is
    // not a picture or is too large. The same path again does nothing.
    bool setMapFile(const QString& path);
    // The part of the map under the current axes, as last drawn.
    QPixmap mapView() const { return mapView_; }
    QPixmap mapPicture() const { return mapPicture_; }

    QDoubleSpinBox* xMinBox() const { return xMinBox_; }
    QDoubleSpinBox* xMaxBox() const { return xMaxBox_; }
    QDoubleSpinBox* yMinBox() const { return yMinBox_; }
    QDoubleSpinBox* yMaxBox() const { return yMaxBox_; }
    QSpinBox* xGridBox() const { return xGridBox_; }
    QSpinBox* yGridBox() const { return yGridBox_; }
    QCheckBox* keepRatioBox() const { return keepRatioBox_; }
    QCheckBox* useMapBox() const { return useMapBox_; }
    QToolButton* mapButton() const { return mapButton_; }
    QDoubleSpinBox* mapXMinBox() const { return mapXMinBox_; }
    QDoubleSpinBox* mapXMaxBox() const { return mapXMaxBox_; }
    QDoubleSpinBox* mapYMinBox() const { return mapYMinBox_; }
    QDoubleSpinBox* mapYMaxBox() const { return mapYMaxBox_; }
    QCheckBox* showMarkerBox() const { return showMarkerBox_; }
    QCheckBox* showLineTrackBox() const { return showLineTrackBox_; }
    QCheckBox* showScatterTrackBox() const { return showScatterTrackBox_; }
    QSpinBox* trackLengthBox() const { return trackLengthBox_; }

public slots:
    // Keeps one unit of Y as long as one unit of X: the Y range follows
    // 100 ms after the last change of either range or of the plot area.
    void updateEqualRatio();
    void handleAxisRangeChanged();
    void updateBackgroundMap();
    void handleChartSizeChanged();
    void connectMapSettings();
    void disConnectMapSettings();

private:
    void handleUseMapClicked(bool checked);
    // Asks for a map file; false when cancelled.
    bool chooseMapFile();
    void applyPendingYRange();
    void clearMapView();
    QDoubleSpinBox* makeMapBoundBox(const QString& prefix, int column);

    ScatterContainerItem* scatterItem_;
    double axisXMin_ = 0;
    double axisXMax_ = 0;
    double axisYMin_ = 0;
    double axisYMax_ = 0;
    double mapAxisXMin_ = 0;
    double mapAxisXMax_ = 0;
    double mapAxisYMin_ = 0;
    double mapAxisYMax_ = 0;
    QDoubleSpinBox* xMinBox_;
    QDoubleSpinBox* xMaxBox_;
    QDoubleSpinBox* yMinBox_;
    QDoubleSpinBox* yMaxBox_;
    QSpinBox* xGridBox_;
    QSpinBox* yGridBox_;
    QTimer* equalRatioTimer_ = nullptr;
    double pendingYMin_ = 0;
    double pendingYMax_ = 10;
    QCheckBox* keepRatioBox_;
    QPixmap mapPicture_;
    QPixmap mapView_;
    QString mapFilePath_;
    QCheckBox* useMapBox_;
    QToolButton* mapButton_;
    QDoubleSpinBox* mapXMinBox_;
    QDoubleSpinBox* mapXMaxBox_;
    QDoubleSpinBox* mapYMinBox_;
    QDoubleSpinBox* mapYMaxBox_;
    QCheckBox* showMarkerBox_;
    QCheckBox* showLineTrackBox_;
    QCheckBox* showScatterTrackBox_;
    QSpinBox* trackLengthBox_;
};
