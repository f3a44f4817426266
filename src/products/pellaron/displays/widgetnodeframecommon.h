#pragma once

#include "ModelView/View/Resource/datawidgetbase.h"

#include <QSize>
#include <QString>

class DataResourceItem;
class PlainTextEditWithFile;
class QLabel;
class QScrollArea;
class QSettings;
class QSpinBox;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class ZFlowLayout;
class ZLabel;

namespace Pellaron {

// The part of a node-list frame window that does not depend on the frame
// type (see WidgetNodeFrameBase): on the left a tool bar, the raw frames in
// hex, the role and id of the node that sent the newest frame and the rows
// the frame type adds; on the right "Nodes of current frame", the tile size
// and the tiles in a wrapping flow.
//
// The tile size is kept per protocol under "<protocol name>/NodeWidth" and
// "<protocol name>/NodeHeight" (25 to 10000 pixels), read once here and
// written whenever the user finishes editing it. GUI thread only.
class WidgetNodeFrameCommon : public DataWidgetBase
{
    Q_OBJECT
public:
    // nodeSize: the default tile size; name: the protocol name, the group of
    // the tile size settings; item: the window's Data resource (may be null).
    WidgetNodeFrameCommon(const QSize& nodeSize, const QString& name, DataResourceItem* item, QWidget* parent);

    // Whether the data was cleared since the last call: the cleared mark of
    // the item, which this resets; false without an item.
    virtual bool isDataCleared();

    // At most this many tiles: frames of noise that pass the checksum would
    // otherwise add made-up nodes without end. Entries of further new nodes
    // are not shown (warned once).
    static constexpr int kMaxTiles = 512;

    QString protocolName() const { return name_; }
    DataResourceItem* item() const { return item_; }
    PlainTextEditWithFile* rawTextEdit() const { return rawTextEdit_; }
    QLabel* roleIdLabel() const { return roleIdLabel_; }
    ZLabel* nodeCountLabel() const { return nodeCountLabel_; }
    QSpinBox* nodeWidthSpinBox() const { return nodeWidthSpinBox_; }
    QSpinBox* nodeHeightSpinBox() const { return nodeHeightSpinBox_; }
    QToolBar* toolBar() const { return toolBar_; }
    QSplitter* splitter() const { return splitter_; }
    // The scroll area of the tiles (the right column).
    QScrollArea* tilesArea() const { return tilesArea_; }
    ZFlowLayout* flowLayout() const { return flowLayout_; }
    // The tiles in the order they stand.
    QList<QWidget*> tilesInOrder() const;

    // A tile (without a node, child of this window) with every line filled
    // as wide as it gets: what a tile needs to show all of its values.
    virtual QWidget* makeProbeTile() = 0;

    static QString nodeWidthKey(const QString& protocolName);
    static QString nodeHeightKey(const QString& protocolName);

protected:
    // A row of header values below the sender, wrapping where the left
    // column is narrower than the row (a large font, a small screen).
    QLayout* addHeaderRow();
    // Grows the default tile size to what the probe (a tile with every line
    // filled) needs in the font in use: at least its least width, and as high
    // as its lines then stand, wrapped where they wrap at that width; width
    // and height each where none is stored (a stored one is the user's and
    // stays).
    void fitDefaultTileSize(QWidget* probe);
    // Whether one more tile may be made; warns once when not.
    bool canAddTile(int tileCount);
    // Gives the tile the current size and puts it into the flow under the key.
    void insertTile(int key, QWidget* tile);
    // Every tile was deleted: the bound warns again when it is reached.
    void handleTilesDeleted() { tilesFullWarned_ = false; }

    DataResourceItem* item_;
    PlainTextEditWithFile* rawTextEdit_ = nullptr;
    QLabel* roleIdLabel_ = nullptr;
    // The instances append their header rows here.
    QVBoxLayout* leftLayout_ = nullptr;
    ZFlowLayout* flowLayout_ = nullptr;
    ZLabel* nodeCountLabel_ = nullptr;
    QSpinBox* nodeWidthSpinBox_ = nullptr;
    QSpinBox* nodeHeightSpinBox_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    // Left: tool bar, raw pane, sender, header rows; right: the tiles.
    QSplitter* splitter_ = nullptr;

private:
    void applyTileWidth();
    void applyTileHeight();
    // The tiles' column is at least one tile wide (at most as wide as the
    // tile's lines need).
    void fitTilesColumn();

    QString name_;
    QSettings* settings_ = nullptr;
    bool tilesFullWarned_ = false;
    QScrollArea* tilesArea_ = nullptr;
    // The default tile width, grown to what a tile's lines need across in
    // the font in use.
    int defaultTileWidth_;
};

} // namespace Pellaron
