/*
 * Keeps a 2-D scatter chart, its settings panel and its item in step, and can draw a map picture
 * behind the points. updateSetting carries a stored column to the axes, boxes and map, while the
 * connections made in the constructor write changes back. The map passes through three stages:
 * setMapFile loads mapPicture_, updateBackgroundMap cuts the part under the axes out as mapView_,
 * and handleChartSizeChanged stretches that over the plot area as a brush. Drawing waits until
 * isInitFinished holds, so that a half-loaded set of bounds is not used.
 */
#include "ModelView/View/Container/scattercontainer.h"

#include "ModelView/Model/Container/scattercontaineritem.h"
#include "ModelView/View/Container/zchartview.h"
#include "ModelView/View/Resource/scatterresource.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/separatorlines.h"
#include "common/widgets/zpopupshadowwindow.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace QtCharts;

ScatterContainer::ScatterContainer(ScatterContainerItem* item, QWidget* parent)
    : ChartContainer2D(item, parent)
    , scatterItem_(item)
{
    view()->setAccessibleName(tr("2D chart"));
    view()->setRubberBand(QChartView::RectangleRubberBand);
    view()->setRenderHint(QPainter::Antialiasing);

    QVBoxLayout* contentLayout = createPlotSettings(tr("Plot settings"));
    QWidget* content = contentLayout->parentWidget();

    // Axes.
    int row = 0;
    QGridLayout* axisGrid = createAxisGrid(row, tr("Axis Min"), tr("Axis Max"));
    xMinBox_ = new QDoubleSpinBox();
    xMaxBox_ = new QDoubleSpinBox();
    yMinBox_ = new QDoubleSpinBox();
    yMaxBox_ = new QDoubleSpinBox();
    generateAxisWidget(axisGrid, row, tr("X"), ScatterContainerItem::XMinColumn, xMinBox_,
                       ScatterContainerItem::XMaxColumn, xMaxBox_);
    generateAxisWidget(axisGrid, row, tr("Y"), ScatterContainerItem::YMinColumn, yMinBox_,
                       ScatterContainerItem::YMaxColumn, yMaxBox_);
    contentLayout->addLayout(axisGrid);
    contentLayout->addWidget(generateHorizontalLine(content));

    // Grid counts.
    auto* gridGrid = new QGridLayout();
    row = 0;
    xGridBox_ = generateGridWidget(gridGrid, row, tr("X Grids"), ScatterContainerItem::XGridsColumn);
    yGridBox_ = generateGridWidget(gridGrid, row, tr("Y Grids"), ScatterContainerItem::YGridsColumn);
    contentLayout->addLayout(gridGrid);
    contentLayout->addWidget(generateHorizontalLine(content));

    // Ratio and background map: the Y bounds left of the picture, the X
    // bounds below it.
    auto* mapGrid = new QGridLayout();
    keepRatioBox_ = new QCheckBox(tr("Keep ratio of X and Y"));
    useMapBox_ = new QCheckBox(tr("Use Background Map"));
    mapButton_ = new QToolButton();
    mapButton_->setIcon(viewIcon(EIconGeneral::kMap));
    mapButton_->setIconSize(QSize(200, 140));
    mapButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mapXMinBox_ = makeMapBoundBox(tr("XMin:"), ScatterContainerItem::MapXMinColumn);
    mapXMaxBox_ = makeMapBoundBox(tr("XMax:"), ScatterContainerItem::MapXMaxColumn);
    mapYMinBox_ = makeMapBoundBox(tr("YMin:"), ScatterContainerItem::MapYMinColumn);
    mapYMaxBox_ = makeMapBoundBox(tr("YMax:"), ScatterContainerItem::MapYMaxColumn);
    mapGrid->addWidget(keepRatioBox_, 0, 0, 1, 2);
    mapGrid->addWidget(useMapBox_, 1, 0, 1, 2);
    const int r = 2;
    mapGrid->addWidget(mapYMaxBox_, r, 0);
    // The picture button covers rows 2 to 4 and columns 1 to 3. YMax and YMin therefore stand
    // beside its top and bottom rows in column 0, and XMin and XMax under its left and right
    // columns in row 5, each next to the edge it describes.
    mapGrid->addWidget(mapButton_, r, 1, 3, 3);
    mapGrid->addWidget(mapYMinBox_, r + 2, 0);
    mapGrid->addWidget(mapXMinBox_, r + 3, 1);
    mapGrid->addWidget(mapXMaxBox_, r + 3, 3);
    contentLayout->addLayout(mapGrid);

    trackLengthBox_ = new QSpinBox();
    trackLengthBox_->setRange(1, 1000000);
    trackLengthBox_->setPrefix(tr("All Track Length: "));
    trackLengthBox_->setSuffix(tr(" Points"));
    contentLayout->addWidget(trackLengthBox_);
    showMarkerBox_ = new QCheckBox(tr("Show All Series Marker"));
    showMarkerBox_->setChecked(true);
    showLineTrackBox_ = new QCheckBox(tr("Show All Series Line Track"));
    showLineTrackBox_->setChecked(true);
    showScatterTrackBox_ = new QCheckBox(tr("Show All Series Scatter Track"));
    showScatterTrackBox_->setChecked(false);
    contentLayout->addWidget(showMarkerBox_);
    contentLayout->addWidget(showLineTrackBox_);
    contentLayout->addWidget(showScatterTrackBox_);

    connect(trackLengthBox_, &QSpinBox::editingFinished, this,
            [this] { item_->setData(ScatterContainerItem::TrackLengthColumn, trackLengthBox_->value()); });
    connect(keepRatioBox_, &QCheckBox::clicked, this,
            [this](bool checked) { item_->setData(ScatterContainerItem::EqualRatioColumn, checked); });
    connect(useMapBox_, &QCheckBox::clicked, this, &ScatterContainer::handleUseMapClicked);
    connect(mapButton_, &QToolButton::clicked, this, [this] { chooseMapFile(); });
    // A rubber-band zoom changes the axes without passing through the boxes; these four
    // connections bring the new bounds into the item, one bound at a time.
    connect(axisX(), &QValueAxis::minChanged, this,
            [this](qreal value) { item_->setData(ScatterContainerItem::XMinColumn, value); });
    connect(axisX(), &QValueAxis::maxChanged, this,
            [this](qreal value) { item_->setData(ScatterContainerItem::XMaxColumn, value); });
    connect(axisY(), &QValueAxis::minChanged, this,
            [this](qreal value) { item_->setData(ScatterContainerItem::YMinColumn, value); });
    connect(axisY(), &QValueAxis::maxChanged, this,
            [this](qreal value) { item_->setData(ScatterContainerItem::YMaxColumn, value); });
    // One loop serves the three check boxes through a pointer to the setter. It works on a copy of
    // the list, so a setter that leads to a change of resources_ cannot upset it. The choice goes
    // to the resources only and is not stored in the item.
    const auto forEachScatter = [this](void (ScatterResource::*setter)(bool), bool checked) {
        const QList<BaseResource*> resources = resources_;
        for (BaseResource* resource : resources) {
            if (auto* scatter = qobject_cast<ScatterResource*>(resource))
                (scatter->*setter)(checked);
        }
    };
    connect(showMarkerBox_, &QCheckBox::clicked, this,
            [forEachScatter](bool checked) { forEachScatter(&ScatterResource::setShowMarker, checked); });
    connect(showLineTrackBox_, &QCheckBox::clicked, this,
            [forEachScatter](bool checked) { forEachScatter(&ScatterResource::setShowLineTrack, checked); });
    connect(showScatterTrackBox_, &QCheckBox::clicked, this,
            [forEachScatter](bool checked) { forEachScatter(&ScatterResource::setShowScatterTrack, checked); });
}

// Makes one bound box that writes to its column when editing is finished, not at each key. The box
// has no parent yet; the layout it is added to provides one. The wide range is only a start, since
// updateSetting later limits each box by its partner.
QDoubleSpinBox* ScatterContainer::makeMapBoundBox(const QString& prefix, int column)
{
    auto* box = new QDoubleSpinBox();
    box->setPrefix(prefix);
    box->setDecimals(2);
    box->setRange(-1000000, 1000000);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(box, &QDoubleSpinBox::editingFinished, this, [this, box, column] { item_->setData(column, box->value()); });
    return box;
}

void ScatterContainer::updateSetting(int column)
{
    const QVariant value = item_->data(column, Qt::DisplayRole);
    switch (column) {
    case ScatterContainerItem::XMinColumn:
        showAxisMin(axisX(), value.toDouble(), xMinBox_, xMaxBox_,
                    ScatterContainerItem::XMinColumn, ScatterContainerItem::XMaxColumn);
        break;
    case ScatterContainerItem::XMaxColumn:
        showAxisMax(axisX(), value.toDouble(), xMinBox_, xMaxBox_,
                    ScatterContainerItem::XMinColumn, ScatterContainerItem::XMaxColumn);
        break;
    case ScatterContainerItem::YMinColumn:
        showAxisMin(axisY(), value.toDouble(), yMinBox_, yMaxBox_,
                    ScatterContainerItem::YMinColumn, ScatterContainerItem::YMaxColumn);
        break;
    case ScatterContainerItem::YMaxColumn:
        showAxisMax(axisY(), value.toDouble(), yMinBox_, yMaxBox_,
                    ScatterContainerItem::YMinColumn, ScatterContainerItem::YMaxColumn);
        break;
    case ScatterContainerItem::XGridsColumn:
        showGridCount(axisX(), xGridBox_, value.toInt());
        break;
    case ScatterContainerItem::YGridsColumn:
        showGridCount(axisY(), yGridBox_, value.toInt());
        break;
    case ScatterContainerItem::EqualRatioColumn:
        keepRatioBox_->setChecked(value.toBool());
        if (value.toBool()) {
            // UniqueConnection keeps a repeated true from connecting twice. It needs a member
            // function as the slot and would not work with a lambda. The plot area is watched too,
            // because resizing the window changes the ratio even when the ranges stay the same.
            connect(axisX(), &QValueAxis::rangeChanged, this, &ScatterContainer::updateEqualRatio, Qt::UniqueConnection);
            connect(axisY(), &QValueAxis::rangeChanged, this, &ScatterContainer::updateEqualRatio, Qt::UniqueConnection);
            connect(chart(), &QChart::plotAreaChanged, this, &ScatterContainer::updateEqualRatio, Qt::UniqueConnection);
            // The connections only react to later changes, so the present ranges are brought into
            // ratio once here.
            updateEqualRatio();
        } else {
            disconnect(axisX(), &QValueAxis::rangeChanged, this, &ScatterContainer::updateEqualRatio);
            disconnect(axisY(), &QValueAxis::rangeChanged, this, &ScatterContainer::updateEqualRatio);
            disconnect(chart(), &QChart::plotAreaChanged, this, &ScatterContainer::updateEqualRatio);
        }
        break;
    case ScatterContainerItem::UseMapColumn:
        // The box has to be set first, because updateBackgroundMap and handleChartSizeChanged ask
        // it whether the map is in use.
        useMapBox_->setChecked(value.toBool());
        mapButton_->setEnabled(value.toBool());
        if (value.toBool()) {
            updateBackgroundMap();
            connectMapSettings();
        } else {
            disConnectMapSettings();
            // Only the brush is cleared. mapPicture_ stays loaded, so the map can be switched on
            // again without reading the file.
            chart()->setPlotAreaBackgroundBrush(QBrush(Qt::transparent, Qt::SolidPattern));
        }
        break;
    case ScatterContainerItem::MapXMinColumn:
        mapXMinBox_->setValue(value.toDouble());
        mapXMaxBox_->setMinimum(value.toDouble());
        // handleAxisRangeChanged reads the map bounds from the boxes and not from the item, so it
        // has to come after the box has been set. The other three bounds follow the same order.
        handleAxisRangeChanged();
        break;
    case ScatterContainerItem::MapXMaxColumn:
        mapXMaxBox_->setValue(value.toDouble());
        mapXMinBox_->setMaximum(value.toDouble());
        handleAxisRangeChanged();
        break;
    case ScatterContainerItem::MapYMinColumn:
        mapYMinBox_->setValue(value.toDouble());
        mapYMaxBox_->setMinimum(value.toDouble());
        handleAxisRangeChanged();
        break;
    case ScatterContainerItem::MapYMaxColumn:
        mapYMaxBox_->setValue(value.toDouble());
        mapYMinBox_->setMaximum(value.toDouble());
        handleAxisRangeChanged();
        break;
    case ScatterContainerItem::MapFilePathColumn:
        setMapFile(value.toString());
        break;
    case ScatterContainerItem::TrackLengthColumn:
        trackLengthBox_->setValue(value.toInt());
        break;
    default:
        if (column <= ChartContainerItem::SeriesWidgetWidthColumn)
            ChartContainer2D::updateSetting(column);
        break;
    }
}

// Draws the map for the first time: the calls made while the settings were being loaded returned
// early. It relies on isInitFinished already being true when it is called.
void ScatterContainer::handleInitFinished()
{
    handleAxisRangeChanged();
}

// Works out the Y range that gives a unit of Y the same length on screen as a unit of X, keeping
// the middle of the Y axis. With a plot of 400 by 200 pixels and X from 0 to 100, the Y span is
// 200 * 100 / 400 = 50; around a middle of 10 that gives -15 to 35.
void ScatterContainer::updateEqualRatio()
{
    const QRectF plot = chart()->plotArea();
    // Before the chart is laid out the plot area can be empty, and the width is a divisor below.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double span = plot.height() * (axisX()->max() - axisX()->min()) / plot.width();
    const double centre = (axisY()->max() + axisY()->min()) / 2;
    pendingYMin_ = centre - span / 2;
    pendingYMax_ = centre + span / 2;
    if (!equalRatioTimer_) {
        equalRatioTimer_ = new QTimer(this);
        connect(equalRatioTimer_, &QTimer::timeout, this, &ScatterContainer::applyPendingYRange);
    }
    // Starting a running timer begins its 100 ms anew, so a burst of changes, as during a window
    // resize, ends in one adjustment with the latest values.
    equalRatioTimer_->start(100);
}

// The stop turns the repeating timer into a single shot. Setting the range may raise rangeChanged
// and so call updateEqualRatio once more; that settles, since an axis given the range it already
// has raises no signal.
void ScatterContainer::applyPendingYRange()
{
    equalRatioTimer_->stop();
    axisY()->setRange(pendingYMin_, pendingYMax_);
}

// A new axis range needs a new cut-out of the map, while a new plot size only needs the present
// cut-out stretched again, so the two go to different slots. UniqueConnection makes repeated calls
// harmless.
void ScatterContainer::connectMapSettings()
{
    connect(axisX(), &QValueAxis::rangeChanged, this, &ScatterContainer::handleAxisRangeChanged, Qt::UniqueConnection);
    connect(axisY(), &QValueAxis::rangeChanged, this, &ScatterContainer::handleAxisRangeChanged, Qt::UniqueConnection);
    connect(chart(), &QChart::plotAreaChanged, this, &ScatterContainer::handleChartSizeChanged, Qt::UniqueConnection);
}

void ScatterContainer::disConnectMapSettings()
{
    disconnect(axisX(), &QValueAxis::rangeChanged, this, &ScatterContainer::handleAxisRangeChanged);
    disconnect(axisY(), &QValueAxis::rangeChanged, this, &ScatterContainer::handleAxisRangeChanged);
    disconnect(chart(), &QChart::plotAreaChanged, this, &ScatterContainer::handleChartSizeChanged);
}

// Takes a snapshot of the axis and map bounds for updateBackgroundMap, which works from these
// members and not from the widgets. Bounds that are equal or crossed are logged and the background
// stays as it was.
void ScatterContainer::handleAxisRangeChanged()
{
    if (!isInitFinished())
        return;
    axisXMin_ = axisX()->min();
    axisXMax_ = axisX()->max();
    axisYMin_ = axisY()->min();
    axisYMax_ = axisY()->max();
    mapAxisXMin_ = mapXMinBox_->value();
    mapAxisXMax_ = mapXMaxBox_->value();
    mapAxisYMin_ = mapYMinBox_->value();
    mapAxisYMax_ = mapYMaxBox_->value();
    if (mapAxisXMin_ >= mapAxisXMax_)
        zWarning().noquote() << "mapAxisXMin_ >= mapAxisXMax_";
    else if (mapAxisYMin_ >= mapAxisYMax_)
        zWarning().noquote() << "mapAxisYMin_ >= mapAxisYMax_";
    else
        updateBackgroundMap();
}

// Empties the cut-out as well as the brush. With the brush alone, the next change of the plot area
// would make handleChartSizeChanged paint the old cut-out again.
void ScatterContainer::clearMapView()
{
    mapView_ = QPixmap();
    chart()->setPlotAreaBackgroundBrush(QBrush(Qt::transparent, Qt::SolidPattern));
}

// Draws the picture on a transparent canvas that covers both the map and the axes, then cuts out
// the part the axes show. Say a picture of 1000 by 500 pixels stands for X 0..100 and Y 0..50, and
// the axes show X 50..150 and Y 0..50: the scale is 10 pixels a unit, the canvas 1500 by 500, and
// the cut starts at x 500. Its right half lies beyond the map and stays transparent.
void ScatterContainer::updateBackgroundMap()
{
    if (!isInitFinished() || !useMapBox_->isChecked())
        return;
    const double ax0 = axisXMin_, ax1 = axisXMax_, ay0 = axisYMin_, ay1 = axisYMax_;
    const double mx0 = mapAxisXMin_, mx1 = mapAxisXMax_, my0 = mapAxisYMin_, my1 = mapAxisYMax_;
    // Written with a negation so that a bound that is not a number is refused too. Past this point
    // both divisors of the scale are above zero.
    if (!(mx1 > mx0) || !(my1 > my0))
        return;
    if (mapPicture_.isNull()) {
        clearMapView();
        return;
    }
    const double width = mapPicture_.width();
    const double height = mapPicture_.height();
    // The union of the two ranges keeps the offsets below at zero or more, wherever the axes lie
    // relative to the map.
    const double left = qMin(ax0, mx0);
    const double right = qMax(ax1, mx1);
    const double bottom = qMin(ay0, my0);
    const double top = qMax(ay1, my1);
    double sx = width / (mx1 - mx0);
    double sy = height / (my1 - my0);
    double canvasWidth = (right - left) * sx;
    double canvasHeight = (top - bottom) * sy;
    // A tiny map span under very wide axes can overflow the product to infinity, and converting
    // that to int for the canvas size would be undefined.
    if (!std::isfinite(canvasWidth) || !std::isfinite(canvasHeight) || canvasWidth <= 0 || canvasHeight <= 0) {
        zWarning().noquote() << "background map not drawn, unusable bounds";
        clearMapView();
        return;
    }
    // Axes far out over the map would ask for a huge canvas: it is drawn at
    // a smaller scale instead; the view is scaled to the plot area anyway.
    double shrink = 1.;
    const double pixels = canvasWidth * canvasHeight;
    // The pixel limit is about an area, so each side shrinks by the square root: a canvas with
    // four times the pixels allowed gets 0.5.
    if (pixels > double(kMaximumMapPixels))
        shrink = std::sqrt(double(kMaximumMapPixels) / pixels);
    // A long, thin canvas can keep to the area limit and still be too long, so the side left after
    // the first step is checked separately.
    const double longest = qMax(canvasWidth, canvasHeight) * shrink;
    if (longest > kMaximumMapSide)
        shrink *= kMaximumMapSide / longest;
    if (shrink < 1.) {
        // The scales shrink together with the canvas, because the picture's place and the cut are
        // worked out from them below.
        sx *= shrink;
        sy *= shrink;
        canvasWidth *= shrink;
        canvasHeight *= shrink;
    }
    // A strong shrink can bring the short side of a thin canvas under one pixel, which would give
    // a null image.
    if (int(canvasWidth) <= 0 || int(canvasHeight) <= 0) {
        clearMapView();
        return;
    }

    QImage canvas(int(canvasWidth), int(canvasHeight), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        zWarning().noquote() << "background map not drawn, no memory for" << int(canvasWidth) << "x" << int(canvasHeight);
        clearMapView();
        return;
    }
    // A new QImage holds undefined pixels; the fill makes the parts outside the map see-through.
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // Rows count downwards from the top while axis values grow upwards, hence the distance
        // from top to the map's upper bound.
        const QPointF at(int(std::abs(mx0 - left) * sx), int(std::abs(top - my1) * sy));
        if (shrink < 1.)
            painter.drawPixmap(QRectF(at, QSizeF(width * shrink, height * shrink)), mapPicture_, mapPicture_.rect());
        else
            painter.drawPixmap(at, mapPicture_);
    }
    const QPoint topLeft(int(std::abs(ax0 - left) * sx), int(std::abs(top - ay1) * sy));
    const QPoint bottomRight(int(std::abs(ax1 - left) * sx), int(std::abs(top - ay0) * sy));
    // A QRect made from two points includes both corners, so even a zoom smaller than one map
    // pixel yields a 1 by 1 cut. Parts of the rectangle outside the canvas come back transparent.
    // The painter above has ended by now, so the canvas is complete.
    mapView_ = QPixmap::fromImage(canvas.copy(QRect(topLeft, bottomRight)));
    handleChartSizeChanged();
}

// Stretches the stored cut-out over the plot area, without going back to the full picture. Nothing
// is drawn while the plot is empty or no cut-out exists.
void ScatterContainer::handleChartSizeChanged()
{
    if (!isInitFinished() || !useMapBox_->isChecked())
        return;
    const QRectF plot = chart()->plotArea();
    const QSize size(qRound(plot.width()), qRound(plot.height()));
    if (size.isEmpty() || mapView_.isNull())
        return;
    // The two directions are stretched independently, since the cut-out already matches the axis
    // ranges and its corners have to meet the corners of the plot.
    const QPixmap scaled = mapView_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A texture brush is laid from the origin of the coordinates and not from the corner of the
    // area it fills. The pixmap is therefore as large as the view and holds the picture at the
    // plot's own offset.
    QPixmap background(view()->size());
    background.fill(Qt::transparent);
    {
        QPainter painter(&background);
        painter.drawPixmap(plot.topLeft(), scaled);
    }
    chart()->setPlotAreaBackgroundBrush(QBrush(background));
}

// Loads the picture and redraws the map. The path is stored only on success, so after a failure
// the former picture and path stay in force and the same file can be tried again.
bool ScatterContainer::setMapFile(const QString& path)
{
    if (path == mapFilePath_)
        return true;
    QImageReader reader(path);
    // The format is found from the content, so a picture whose extension does not match still
    // loads.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    const auto tooLarge = [](const QSize& s) {
        // The product is taken in 64 bits: 50000 by 50000 is 2500000000, more than a 32-bit int
        // can hold.
        return s.width() > kMaximumMapSide || s.height() > kMaximumMapSide
            || qint64(s.width()) * s.height() > kMaximumMapPixels;
    };
    QImage image;
    // The size usually comes from the header, so a picture that is too large is refused before
    // memory is spent on decoding it. Where the format gives no size beforehand, the picture is
    // read and the decoded size is checked below.
    if (!size.isValid() || !tooLarge(size))
        image = reader.read();
    if (image.isNull() || tooLarge(image.size())) {
        zCritical().noquote() << "set map file failed";
        // Size is named as the reason if either check found it, before or after decoding;
        // everything else counts as unreadable.
        const QString reason = (size.isValid() && tooLarge(size)) || (!image.isNull() && tooLarge(image.size()))
            ? tr("The map picture is too large (at most %1 pixels): %2").arg(kMaximumMapPixels).arg(path)
            : tr("The map picture cannot be read: %1").arg(path);
        zWarning().noquote() << reason;
        // A layout being loaded is only logged: a modal box would run an
        // event loop in the middle of loading. The user's own choice is
        // answered with the box.
        if (isInitFinished() && ZMessageManager::showOnMessageBox_)
            ZMessageManager::showOnMessageBox_(reason);
        return false;
    }
    mapPicture_ = QPixmap::fromImage(image);
    mapFilePath_ = path;
    updateBackgroundMap();
    return true;
}

// Returns false only when the dialog is cancelled. Choosing the file already in use counts as a
// choice but changes nothing. A new one is stored in the item, and updateSetting loads it from
// that column.
bool ScatterContainer::chooseMapFile()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), ZPathLocal::kPicture,
                                                      tr("image files (*.bmp *.jpg *.jpeg *.png)"));
    if (file.isEmpty())
        return false;
    if (file != mapFilePath_) {
        if (!(mapXMaxBox_->value() > mapXMinBox_->value()) || !(mapYMaxBox_->value() > mapYMinBox_->value())) {
            zWarning().noquote() << "map parameter is invalid,use default instead";
            // Each box is limited by its partner's value, so the limits are opened first;
            // otherwise the axis bounds set next could be cut off at the old ones.
            for (QDoubleSpinBox* box : {mapXMinBox_, mapXMaxBox_, mapYMinBox_, mapYMaxBox_})
                box->setRange(-1000000, 1000000);
            mapXMinBox_->setValue(xMinBox_->value());
            mapXMaxBox_->setValue(xMaxBox_->value());
            mapYMinBox_->setValue(yMinBox_->value());
            mapYMaxBox_->setValue(yMaxBox_->value());
        }
        item_->setData(ScatterContainerItem::MapFilePathColumn, file);
    }
    return true;
}

// Switching the map on needs a picture: a stored path is enough, otherwise the user is asked for a
// file. Switching it off needs no question and keeps the path for the next time.
void ScatterContainer::handleUseMapClicked(bool checked)
{
    if (!checked) {
        item_->setData(ScatterContainerItem::UseMapColumn, false);
        return;
    }
    // Starting from the stored value means that a cancelled dialog writes back what was there
    // before.
    bool use = item_->data(ScatterContainerItem::UseMapColumn, Qt::DisplayRole).toBool();
    if (!item_->data(ScatterContainerItem::MapFilePathColumn, Qt::DisplayRole).toString().isEmpty())
        use = true;
    else if (chooseMapFile())
        use = true;
    item_->setData(ScatterContainerItem::UseMapColumn, use);
    // A cancelled choice leaves the column as it was; the box shows it.
    useMapBox_->setChecked(item_->data(ScatterContainerItem::UseMapColumn, Qt::DisplayRole).toBool());
}
