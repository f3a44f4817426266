#pragma once

#include "products/pellaron/config/protocolparameter.h"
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
// y, z in metres. updateUI() shows the page of the node's group (ANCHOR:
// its own, CONSOLE: group 0, TAG: the page shown), fills the page of the
// group the reply carries and moves those anchors' markers in the 2-D and
// 3-D scatter views ("A<n>", owned by the parameter protocol, fixed). A
// reply of the node and local mode of the reply before keeps the other
// groups read as they are; a reply of another node or mode empties them.
// When the node on the cable is a tag, picking a page asks the settings page
// to read that group (readCoordinatesRequired).
//
// Writing: a write carries one group, the page shown when it holds entries,
// else the page holding entries, else the group read. Its page must hold
// the group as read: a group that was not read is read first (the settings
// page and the remote node menu hand the reply to takeReadGroup()); without
// that read the group read goes back instead. An empty cell, and a cell still
// showing the value read, write the value read exactly. Entries on other
// pages are not written, and the user is told. Slots below the page's rows
// are marked empty when the mode has no such anchor, else they keep the
// value read. Entries that are not coordinates within +-8388.607 m are
// refused with a message.
class ZCoordinateItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    using Markers = QPair<QPointer<BaseResourceItem>, QPointer<BaseResourceItem>>; // 2-D, 3-D
    static constexpr int kSlots = 10;
    static constexpr qint32 kMaxCoordinate = 8388607; // mm
    static constexpr int kMinimumHeight = 300;

    explicit ZCoordinateItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    // The table of the page shown; null with none.
    ZTableWidget* currentTable() const;
    ZMultiPageWidget* pageWidget() const { return pages_; }
    ZCoordinatePageFactory* pageFactory() const { return factory_; }
    // The group the next write carries (see above); -1 with none.
    int groupToWrite() const;
    // Whether the page of a group holds it as read from the node.
    bool isGroupRead(int group) const { return readGroups_.contains(group); }
    // The group the next write carries when it was not read (it is to be
    // read first), else -1.
    int groupToReadFirst() const;
    // The page shown by the last updateUI() when it does not hold its group
    // as read (the reply carried another), else -1: the settings page reads
    // that group as well.
    int unreadShownGroup() const;
    // The group of the page a reply of a node of this role and id shows: the
    // group to ask it for, so that one reply fills the page shown.
    int groupShownFor(Role role, int id) const;
    // A reply read for a write: its group's page takes the values read
    // (shown in the cells left empty) without losing the entries. False
    // when the mode has no page for its group.
    bool takeReadGroup(const ProtocolParameter::Frame_t& reply);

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
    using Coordinates = std::array<qint32, 3 * kSlots>; // mm, slot by slot

    ZTableWidget* table(int page) const;
    // Every cell of every page made and enabled or not; emptied as well
    // when asked.
    void prepareCells(bool enabled, bool empty);
    void handlePageActivated(int index);
    void handleCellChanged(QTableWidgetItem* cell);
    // Puts a group read into its page: the cells (all, or only the empty
    // ones) show it, and it is remembered as read.
    void fillGroup(int group, const Coordinates& coordinates, bool emptyCellsOnly);
    // The markers of the anchors of every group read.
    void updateMarkers();
    void placeMarkers(ModelManager* model, int group, const Coordinates& read);
    void noteNotWritten(int page, const QString& why);
    // Cells the user typed into (text neither empty nor the value read).
    static bool hasEntries(const ZTableWidget* table);

    ZCoordinatePageFactory* factory_;
    ZMultiPageWidget* pages_;
    QMap<ModelManager*, QMap<quint64, Markers>> anchorResources_;

    // The groups whose pages hold them as read, with the coordinates read;
    // emptied with the cells.
    QMap<int, Coordinates> readGroups_;
    int anchorLimit_ = 0; // of the local mode read
    // The node and local mode of the reply the pages hold; role -1: none.
    struct ReplyNode
    {
        int role = -1;
        int id = -1;
        int localMode = -1;
        bool operator==(const ReplyNode& other) const
        {
            return role == other.role && id == other.id && localMode == other.localMode;
        }
    };
    ReplyNode replyNode_;
    int shownPage_ = -1;  // chosen by the last updateUI(), -1: none
    bool filling_ = false;
    bool markerRetryPending_ = false;
};

} // namespace Pellaron
