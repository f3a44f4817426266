#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <array>

class BaseResourceItem;
class ModelManager;
class QTableWidgetItem;
class ZMultiPageWidget;
class ZTableWidget;

namespace Pellaron {

class ZCoordinatePageFactory;

// Setting item of the anchor coordinates: one page per group of ten anchors
// (as many as the anchor limit of the local mode read), each a table of x,
// y, z in metres. updateUI() fills the page of the node's group (ANCHOR:
// its own, CONSOLE: group 0, TAG: the page shown) from the last reply and
// moves the anchors' markers in the 2-D and 3-D scatter views ("A<n>",
// owned by the parameter protocol, fixed). When the node on the cable is a
// tag, picking a page asks the settings page to read that group
// (readCoordinatesRequired).
//
// Writing: only a group that was read is written, the page filled from a
// reply that carried that group; an empty cell, and a cell still showing
// the value read, write the value read exactly. A page that was not read
// is not written; the group read then goes back as read. Slots below the
// page's rows are marked empty when the mode has no such anchor, else they
// keep the value read (a page keeps the rows it was made with, which can be
// fewer than a later mode has). Entries that are not coordinates within
// +-8388.607 m are refused with a message.
class ZCoordinateItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    using Markers = QPair<QPointer<BaseResourceItem>, QPointer<BaseResourceItem>>; // 2-D, 3-D
    static constexpr int kSlots = 10;
    static constexpr qint32 kMaxCoordinate = 8388607; // mm

    explicit ZCoordinateItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    // The table of the page shown; null with none.
    ZTableWidget* currentTable() const;
    ZMultiPageWidget* pageWidget() const { return pages_; }
    ZCoordinatePageFactory* pageFactory() const { return factory_; }
    // The markers of anchor n in a model (both null when not made there).
    Markers markers(ModelManager* model, quint64 anchor) const;

    // The text a coordinate in mm shows: metres, six significant digits.
    static QString coordinateText(qint32 millimetres);
    // A cell text as mm (metres x 1000 in single precision, cut toward
    // zero); false when it is no number or lies outside +-8388.607 m.
    static bool parseCoordinate(const QString& text, qint32* millimetres);
    // A coordinate of -8388 m marks a slot without an anchor.
    static bool isVacant(float metres);

signals:
    void readCoordinatesRequired(int groupIndex);

private:
    ZTableWidget* table(int page) const;
    void handlePageActivated(int index);
    void handleCellChanged(QTableWidgetItem* cell);
    void fillCurrentPage(const QByteArray& coordinates, quint8 group);
    void updateMarkers();
    void noteNotWritten(int page);
    // Cells the user typed into (text neither empty nor the value read).
    static bool hasEntries(const ZTableWidget* table);

    ZCoordinatePageFactory* factory_;
    ZMultiPageWidget* pages_;
    QMap<ModelManager*, QMap<quint64, Markers>> anchorResources_;

    // The last fill: the page it filled (-1: none since the pages were
    // emptied), the group and the coordinates (mm) of the reply.
    int filledPage_ = -1;
    int anchorLimit_ = 0; // of the local mode read
    quint8 readGroup_ = 0;
    std::array<qint32, 3 * kSlots> readCoordinates_{};
    bool filling_ = false;
    bool markerRetryPending_ = false;
};

} // namespace Pellaron
