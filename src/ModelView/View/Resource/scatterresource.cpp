/*
 * Draws a 2-D scatter item with three series: a marker at the current position, a line track and a
 * scatter track. Each series is visible only while both the resource and its own column are on.
 * Setting changes come in by column through updateSetting; a refresh copies value and track from
 * the item and feeds the series that are switched on. The marker is a picture used as the texture
 * of markerBrush_, so a change of type, size, file or colour goes through updateMarker, and a new
 * yaw only turns the brush.
 */
#include "ModelView/View/Resource/scatterresource.h"

#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/View/Resource/scatterresourcesettingwidget.h"
#include "ModelView/View/chartrendering.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/zfont.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>

#include <cmath>

using namespace QtCharts;

ScatterResource::ScatterResource(ScatterResourceItem* item, QObject* parent)
    : ChartResource2D(item, new ScatterResourceSettingWidget(item, nullptr), parent)
    , scatterItem_(item)
    , markerSeries_(new QScatterSeries())
    , lineTrackSeries_(new QLineSeries())
    , scatterTrackSeries_(new QScatterSeries())
{
    const QString name = item->name();
    markerSeries_->setPointLabelsColor(viewColor(ZColorSchemeManager::kForegroundColorNormal, Qt::black));
    QFont labelFont = monospaceFont();
    labelFont.setWeight(75);
    markerSeries_->setPointLabelsFont(labelFont);
    markerSeries_->setName(name);
    // The marker needs a texture brush and point labels, which accelerated series of Qt Charts do
    // not draw; the tracks need neither and may use OpenGL.
    markerSeries_->setUseOpenGL(false);
    markerSeries_->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    // Without this the series would draw an outline around the marker's picture.
    markerSeries_->setBorderColor(Qt::transparent);
    appendSeries(markerSeries_);

    lineTrackSeries_->setName(name + QStringLiteral("_lt"));
    lineTrackSeries_->setUseOpenGL(ChartRendering::seriesUseOpenGL());
    appendSeries(lineTrackSeries_);

    scatterTrackSeries_->setName(name + QStringLiteral("_st"));
    scatterTrackSeries_->setUseOpenGL(ChartRendering::seriesUseOpenGL());
    appendSeries(scatterTrackSeries_);
}

// Reads a column of the item as a switch. Where a parameter is also called column, as in
// updateSetting, it has to be called through this.
bool ScatterResource::column(int column) const
{
    return scatterItem_->data(column, Qt::DisplayRole).toBool();
}

// Writes only the item; the series is switched by updateSetting, as for the two tracks below.
void ScatterResource::setShowMarker(bool show)
{
    scatterItem_->setData(ScatterResourceItem::ShowMarkerColumn, show);
}

void ScatterResource::setShowLineTrack(bool show)
{
    scatterItem_->setData(ScatterResourceItem::ShowLineTrackColumn, show);
}

void ScatterResource::setShowScatterTrack(bool show)
{
    scatterItem_->setData(ScatterResourceItem::ShowScatterTrackColumn, show);
}

void ScatterResource::updateSetting(int column)
{
    switch (column) {
    case ScatterResourceItem::ShowMarkerColumn:
    case ScatterResourceItem::ShowLineTrackColumn:
    case ScatterResourceItem::ShowScatterTrackColumn:
        handleVisibleChanged(scatterItem_->isVisible());
        break;
    case ScatterResourceItem::MarkerTypeColumn:
    case ScatterResourceItem::MarkerFilePathColumn:
    case ScatterResourceItem::MarkerSizeColumn:
        updateMarkerFromItem();
        break;
    case ScatterResourceItem::ShowNameColumn:
    case ScatterResourceItem::ShowCoordinateColumn:
        updatePointLabelFormat(this->column(ScatterResourceItem::ShowNameColumn),
                               this->column(ScatterResourceItem::ShowCoordinateColumn));
        break;
    case ScatterResourceItem::TrackWidthColumn: {
        const int width = scatterItem_->data(ScatterResourceItem::TrackWidthColumn, Qt::DisplayRole).toInt();
        // One fresh pen carries colour and width to both tracks, which is why handleColorChanged
        // also runs this case.
        QPen pen(shownColor());
        pen.setWidth(width);
        lineTrackSeries_->setPen(pen);
        // The points of the scatter track are wider than the line: a width of 5 gives 8.09,
        // rounded to 8.
        pen.setWidth(qRound(width * 1.618));
        scatterTrackSeries_->setPen(pen);
        break;
    }
    default:
        if (column <= ScatterResourceItem::ColorColumn)
            ChartResource2D::updateSetting(column);
        break;
    }
}

void ScatterResource::handleVisibleChanged(bool visible)
{
    markerSeries_->setVisible(visible && column(ScatterResourceItem::ShowMarkerColumn));
    scatterTrackSeries_->setVisible(visible && column(ScatterResourceItem::ShowScatterTrackColumn));
    lineTrackSeries_->setVisible(visible && column(ScatterResourceItem::ShowLineTrackColumn));
}

void ScatterResource::handleInitFinished()
{
    ChartResource2D::handleInitFinished();
    // updateMarker returns early until isInitFinished_ is set, so the marker is built here from
    // what the item holds by now.
    updateMarkerFromItem();
}

void ScatterResource::handleColorChanged(const QColor& color)
{
    ChartResource2D::handleColorChanged(color);
    // A scatter series takes a colour into its brush only; the tracks are
    // drawn with their pens, so these take the colour as well.
    updateSetting(ScatterResourceItem::TrackWidthColumn);
    // Circle and triangle are painted in the colour itself, so a new colour needs a new picture.
    updateMarkerFromItem();
}

void ScatterResource::updateMarkerFromItem()
{
    updateMarker(static_cast<MarkerType2D>(scatterItem_->data(ScatterResourceItem::MarkerTypeColumn, Qt::DisplayRole).toInt()),
                 scatterItem_->data(ScatterResourceItem::MarkerSizeColumn, Qt::DisplayRole).toInt(),
                 scatterItem_->data(ScatterResourceItem::MarkerFilePathColumn, Qt::DisplayRole).toString());
}

void ScatterResource::updateMarker(MarkerType2D type, int size, const QString& file)
{
    if (!isInitFinished_)
        return;
    const QColor color = shownColor();
    markerSeries_->setMarkerSize(size);
    markerSeries_->setColor(color);

    // Stays true for an unreadable file, whose null picture then replaces the earlier one. Only an
    // unknown type clears it, and the marker keeps its last picture.
    bool pictureMade = true;
    QPixmap picture;
    switch (type) {
    case MarkerType2D::Circle:
        picture = circleMarkerPixmap(size, color);
        break;
    case MarkerType2D::Triangle:
        picture = triangleMarkerPixmap(size, color);
        break;
    case MarkerType2D::Customize:
        // An unreadable file gives an empty picture.
        picture = QPixmap(file);
        // The longer side is fitted to the size: a file of 40 by 20 pixels at size 10 becomes 10
        // by 5. A null picture is not scaled.
        if (!picture.isNull())
            picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        break;
    default:
        pictureMade = false;
        break;
    }
    if (pictureMade) {
        markerPixmap_ = picture;
        markerBrush_.setTexture(markerPixmap_);
        markerSeries_->setBrush(markerBrush_);
    }
    updateYaw(scatterItem_->value().ez);
}

// Turns the marker by transforming its brush, so a new yaw does not need a new picture. The series
// holds its own copy of the brush and has to be given the changed one.
void ScatterResource::updateYaw(double degrees)
{
    // The comparison is relative, so a refresh with practically the same yaw costs nothing.
    // Against 0 only an exact 0 counts as equal.
    if (qFuzzyCompare(degrees, lastYaw_))
        return;
    lastYaw_ = degrees;
    const double size = scatterItem_->data(ScatterResourceItem::MarkerSizeColumn, Qt::DisplayRole).toInt();
    QTransform transform;
    // The last call applies first: the centre moves to the origin, the picture turns, and the
    // centre moves back. With y pointing down, the minus sign makes positive degrees turn
    // counter-clockwise: at size 20 and 90 degrees the top point (10, 0) lands on the left at (0,
    // 10).
    transform.translate(size / 2., size / 2.);
    transform.rotate(-degrees, Qt::ZAxis);
    transform.translate(-size / 2., -size / 2.);
    markerBrush_.setTransform(transform);
    markerSeries_->setBrush(markerBrush_);
}

// For an item named A, both switches give "A:(@xPoint, @yPoint)", the name alone "A" and the
// coordinates alone "(@xPoint, @yPoint)". With both off the format is empty and the labels are
// hidden.
void ScatterResource::updatePointLabelFormat(bool showName, bool showCoordinate)
{
    QString format;
    if (showName) {
        format += scatterItem_->name();
        if (showCoordinate)
            format += QLatin1Char(':');
    }
    if (showCoordinate)
        format += QStringLiteral("(@xPoint, @yPoint)");
    markerSeries_->setPointLabelsFormat(format);
    markerSeries_->setPointLabelsVisible(!format.isEmpty());
}

void ScatterResource::handleDataChanged()
{
    const ScatterValue value = scatterItem_->value();
    const QVector<QPointF> track = scatterItem_->track();
    // Value and track are captured as copies, while the switches are read when the function runs.
    // A series that is off gets no points; once switched on, it is filled by the next refresh.
    handOverToGui([this, value, track] {
        if (column(ScatterResourceItem::ShowMarkerColumn)) {
            // An empty track means there is no position to show, whatever the value holds.
            if (track.isEmpty()) {
                markerSeries_->clear();
            } else {
                const QPointF position(value.px, value.py);
                // The marker series holds at most one point, so the first position is appended and
                // later ones overwrite point 0.
                if (markerSeries_->count() == 0)
                    markerSeries_->append(position);
                else
                    markerSeries_->replace(0, position);
                updateYaw(value.ez);
            }
        }
        if (column(ScatterResourceItem::ShowLineTrackColumn))
            lineTrackSeries_->replace(track);
        if (column(ScatterResourceItem::ShowScatterTrackColumn))
            scatterTrackSeries_->replace(track);
    });
}

// Paints a filled circle without an outline on a transparent square. A size of 0 or less gives a
// null pixmap, as there is nothing to paint on.
QPixmap ScatterResource::circleMarkerPixmap(int size, QColor color)
{
    if (size <= 0)
        return QPixmap();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const double r = size / 2.;
    // Puts the centre on a whole coordinate: size 10 gives corner 0 and centre 5, size 9 gives
    // corner -0.5 and centre 4.
    const double corner = std::trunc(r) - r;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(corner, corner, 2 * r, 2 * r));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawPath(path);
    return pixmap;
}

// Paints a triangle pointing up, the direction shown at yaw 0; sizes of 0 or less are handled as
// for the circle.
QPixmap ScatterResource::triangleMarkerPixmap(int size, QColor color)
{
    if (size <= 0)
        return QPixmap();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const double r = size / 2.;
    const double k = 0.7071067811865475;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // All three corners lie at distance r from the centre, so none leaves the square when
    // updateYaw turns it. At size 20 they are (10, 0), (2.93, 17.07) and (17.07, 17.07).
    path.moveTo(r, 0);
    path.lineTo(r - k * r, r + k * r);
    path.lineTo(r + k * r, r + k * r);
    path.closeSubpath();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawPath(path);
    return pixmap;
}
