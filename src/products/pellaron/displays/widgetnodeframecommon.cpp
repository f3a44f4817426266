#include "products/pellaron/displays/widgetnodeframecommon.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zfitscrollarea.h"
#include "common/widgets/zflowlayout.h"
#include "common/widgets/zlabel.h"
#include "common/zlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace Pellaron {

namespace {
constexpr int kMinimumTileSide = 25;
constexpr int kMaximumTileSide = 10000;
// Header values the left column would like to show on one line.
constexpr int kHeaderValuesPerLine = 8;
} // namespace

QString WidgetNodeFrameCommon::nodeWidthKey(const QString& protocolName)
{
    return QStringLiteral("%1/%2").arg(protocolName, QStringLiteral("NodeWidth"));
}

QString WidgetNodeFrameCommon::nodeHeightKey(const QString& protocolName)
{
    return QStringLiteral("%1/%2").arg(protocolName, QStringLiteral("NodeHeight"));
}

WidgetNodeFrameCommon::WidgetNodeFrameCommon(const QSize& nodeSize, const QString& name, DataResourceItem* item,
                                             QWidget* parent)
    : DataWidgetBase(parent)
    , item_(item)
    , name_(name)
    , defaultTileWidth_(nodeSize.width())
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    auto* splitter = splitter_;
    layout->addWidget(splitter);

    // The left column scrolls up and down where the window is lower than
    // its rows (a large font, a small screen); across it is never narrower
    // than its content, whose header values and rows wrap to the column's
    // width, so that no value hides behind a sideways scroll and the window
    // still fits the data area.
    auto* leftArea = new ZFitScrollArea(splitter);
    leftArea->setShrinksAlong(Qt::Vertical);
    auto* left = new QWidget(leftArea);
    leftLayout_ = new QVBoxLayout(left);
    toolBar_ = new QToolBar(left);
    toolBar_->setOrientation(Qt::Horizontal);
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    leftLayout_->addWidget(toolBar_);
    leftArea->setWidget(left);
    splitter->addWidget(leftArea);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // The node count and the tile size wrap where the pane is narrow.
    auto* row = new ZFlowLayout(0, -1, -1);
    rightLayout->addLayout(row);
    tilesArea_ = new QScrollArea(right);
    // a stop of its own while the tiles hold no control: named as the
    // label above it
    tilesArea_->setAccessibleName(tr("Nodes of current frame"));
    tilesArea_->setWidgetResizable(true);
    auto* tiles = new QWidget(tilesArea_);
    flowLayout_ = new ZFlowLayout(tiles, -1, -1, -1);
    tilesArea_->setWidget(tiles);
    rightLayout->addWidget(tilesArea_);
    splitter->addWidget(right);
    // Neither column is pushed out of sight by the splitter.
    splitter->setChildrenCollapsible(false);
    // The tiles get the room they ask for first; the left column wraps.
    splitter->setStretchFactor(1, 1);

    settings_ = new QSettings(this);

    nodeCountLabel_ = new ZLabel(tr("Nodes of current frame"), this, 4);

    nodeWidthSpinBox_ = new QSpinBox(this);
    nodeWidthSpinBox_->setPrefix(tr("Node Width: "));
    nodeWidthSpinBox_->setAccessibleName(tr("Node Width"));
    nodeWidthSpinBox_->setRange(kMinimumTileSide, kMaximumTileSide);
    nodeWidthSpinBox_->setValue(settings_->value(nodeWidthKey(name_), nodeSize.width()).toInt());
    connect(nodeWidthSpinBox_, &QSpinBox::editingFinished, this, &WidgetNodeFrameCommon::applyTileWidth);

    nodeHeightSpinBox_ = new QSpinBox(this);
    nodeHeightSpinBox_->setPrefix(tr("Node Height: "));
    nodeHeightSpinBox_->setAccessibleName(tr("Node Height"));
    nodeHeightSpinBox_->setRange(kMinimumTileSide, kMaximumTileSide);
    nodeHeightSpinBox_->setValue(settings_->value(nodeHeightKey(name_), nodeSize.height()).toInt());
    connect(nodeHeightSpinBox_, &QSpinBox::editingFinished, this, &WidgetNodeFrameCommon::applyTileHeight);

    row->addWidget(nodeCountLabel_);
    row->addWidget(nodeWidthSpinBox_);
    row->addWidget(nodeHeightSpinBox_);
    fitTilesColumn();

    rawTextEdit_ = new PlainTextEditWithFile(this);
    rawTextEdit_->setAccessibleName(tr("Raw frames"));
    leftLayout_->addWidget(rawTextEdit_);
    roleIdLabel_ = new QLabel(this);
    leftLayout_->addWidget(roleIdLabel_);
}

bool WidgetNodeFrameCommon::isDataCleared()
{
    if (!item_)
        return false;
    const bool cleared = item_->isDataCleared();
    item_->setDataCleared(false);
    return cleared;
}

QLayout* WidgetNodeFrameCommon::addHeaderRow()
{
    auto* row = new ZFlowLayout(0, -1, -1);
    // one line where the column has the room
    row->setPreferredLineLength(kHeaderValuesPerLine);
    leftLayout_->addLayout(row);
    return row;
}

void WidgetNodeFrameCommon::fitDefaultTileSize(QWidget* probe)
{
    const QSize least = probe->minimumSizeHint();
    defaultTileWidth_ = qMax(defaultTileWidth_, least.width());
    if (!settings_->contains(nodeWidthKey(name_)))
        nodeWidthSpinBox_->setValue(qMax(nodeWidthSpinBox_->value(), least.width()));
    // Rows that wrap (a position's x, y and z) stand under each other at
    // the tile's width: the least height alone holds only their first line.
    int height = least.height();
    if (probe->hasHeightForWidth())
        height = qMax(height, probe->heightForWidth(nodeWidthSpinBox_->value()));
    if (!settings_->contains(nodeHeightKey(name_)))
        nodeHeightSpinBox_->setValue(qMax(nodeHeightSpinBox_->value(), height));
    fitTilesColumn();
}

void WidgetNodeFrameCommon::fitTilesColumn()
{
    // One tile across with the flow's margins, the frame and a vertical
    // scroll bar: a tile of the default size never scrolls sideways. A
    // wider tile the user chose scrolls rather than widen the window.
    const int tile = qMin(nodeWidthSpinBox_->value(), defaultTileWidth_);
    const QMargins margins = flowLayout_->contentsMargins();
    const int scrollBar = tilesArea_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tilesArea_);
    tilesArea_->setMinimumWidth(tile + margins.left() + margins.right() + 2 * tilesArea_->frameWidth() + scrollBar);
}

QList<QWidget*> WidgetNodeFrameCommon::tilesInOrder() const
{
    QList<QWidget*> tiles;
    for (int i = 0; i < flowLayout_->count(); ++i) {
        if (QWidget* tile = flowLayout_->itemAt(i)->widget())
            tiles << tile;
    }
    return tiles;
}

bool WidgetNodeFrameCommon::canAddTile(int tileCount)
{
    if (tileCount < kMaxTiles)
        return true;
    if (!tilesFullWarned_) {
        tilesFullWarned_ = true;
        zWarning().noquote() << QStringLiteral("%1: %2 nodes have tiles already, further new nodes are not shown")
                                    .arg(name_)
                                    .arg(kMaxTiles);
    }
    return false;
}

void WidgetNodeFrameCommon::insertTile(int key, QWidget* tile)
{
    tile->setFixedSize(nodeWidthSpinBox_->value(), nodeHeightSpinBox_->value());
    flowLayout_->insertWidget(key, tile);
}

void WidgetNodeFrameCommon::applyTileWidth()
{
    const int width = nodeWidthSpinBox_->value();
    for (QWidget* tile : tilesInOrder())
        tile->setFixedWidth(width);
    settings_->setValue(nodeWidthKey(name_), width);
    fitTilesColumn();
}

void WidgetNodeFrameCommon::applyTileHeight()
{
    const int height = nodeHeightSpinBox_->value();
    for (QWidget* tile : tilesInOrder())
        tile->setFixedHeight(height);
    settings_->setValue(nodeHeightKey(name_), height);
}

} // namespace Pellaron
