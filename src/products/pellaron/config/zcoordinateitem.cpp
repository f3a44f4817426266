/*
 * Shows anchor coordinates in pages of ten, one page per coordinate group, and draws the anchors
 * as markers in the current 2D and 3D model. A reply enters through updateUI() or takeReadGroup();
 * both store its integers in readGroups_, fill the cells through fillGroup() and refresh the
 * markers. Each cell keeps the text last read under Qt::UserRole, and a user's entry is recognised
 * by differing from it. updateData() writes a single group and needs that group in readGroups_, so
 * a caller asks groupToReadFirst() before writing.
 */
#include "products/pellaron/config/zcoordinateitem.h"

#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/widgets/zmultipagewidget.h"
#include "common/widgets/ztablewidget.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/config/zcoordinatepagefactory.h"
#include "products/pellaron/config/zroleitem.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QComboBox>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace Pellaron {

namespace {
constexpr int kMarkerRetryMs = 300;
constexpr float kVacantMetres = -8388.0f;
constexpr int kAxes = 3;
const QString kAnchorMarkerFile = QStringLiteral(":/images/anchorBlue.png");

using Frame = ProtocolParameter::Frame_t;

// Copies the frame's coordinates to plain integers in millimetres, three per slot: axis a of row r
// is at 3 * r + a, so y of row 2 is at index 7.
std::array<qint32, 3 * ZCoordinateItem::kSlots> coordinatesOf(const Frame& frame)
{
    std::array<qint32, 3 * ZCoordinateItem::kSlots> coordinates{};
    for (int i = 0; i < int(coordinates.size()); ++i)
        coordinates[size_t(i)] = frame.anchorCoordinates[i].value();
    return coordinates;
}
} // namespace

ZCoordinateItem::ZCoordinateItem(QWidget* parent)
    : QWidget(parent)
    , factory_(new ZCoordinatePageFactory)
    , pages_(new ZMultiPageWidget(factory_, this))
{
    // as wide as its table needs, high enough for a group's rows
    setMinimumHeight(kMinimumHeight);
    pages_->setEditable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    connect(pages_, &ZMultiPageWidget::activated, pages_, [this](int index) { handlePageActivated(index); });
}

// Null for an index without a page, -1 included; callers use this to test whether a group exists
// in the current mode.
ZTableWidget* ZCoordinateItem::table(int page) const
{
    return page >= 0 && page < pages_->pages().size() ? qobject_cast<ZTableWidget*>(pages_->pages().at(page))
                                                      : nullptr;
}

ZTableWidget* ZCoordinateItem::currentTable() const
{
    return qobject_cast<ZTableWidget*>(pages_->currentPage());
}

// value() returns empty defaults for an unknown model or anchor without inserting them, so a query
// leaves anchorResources_ unchanged.
ZCoordinateItem::Markers ZCoordinateItem::markers(ModelManager* model, quint64 anchor) const
{
    return anchorResources_.value(model).value(anchor);
}

// Six significant digits can lose millimetres: 1234567 becomes "1234.57". The text is therefore
// for display and comparison, while the exact integer stays in readGroups_.
QString ZCoordinateItem::coordinateText(qint32 millimetres)
{
    return QString::number(double(float(millimetres) / 1000.0f), 'g', 6);
}

// Reads metres in the C locale, so the decimal point does not depend on the system language. "1.5"
// gives 1500. On failure the output is left untouched.
bool ZCoordinateItem::parseCoordinate(const QString& text, qint32* millimetres)
{
    bool ok = false;
    // The bound of 1.0e6 comes before the conversion to qint64, which is undefined for a value out
    // of its range, such as 1e30 metres.
    const double metres = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(metres) || std::fabs(metres) > 1.0e6)
        return false;
    // Fractions of a millimetre are dropped: 1.2345 gives 1234 and -1.2345 gives -1234.
    const auto value = qint64(float(metres) * 1000.0f); // cut toward zero
    if (value > kMaxCoordinate || value < -kMaxCoordinate)
        return false;
    *millimetres = qint32(value);
    return true;
}

// A relative comparison, since the value has been through float division: near -8388 the tolerance
// is about 0.084 m. So -8388.05 counts as vacant, while -8388.607 does not.
bool ZCoordinateItem::isVacant(float metres)
{
    return std::fabs(metres - kVacantMetres) * 100000.0f <= qMin(std::fabs(metres), std::fabs(kVacantMetres));
}

// Tells whether a page holds something the user typed. An emptied cell does not count, and neither
// does text equal to the value read; in a group not read yet the stored text is empty, so whatever
// is typed counts.
bool ZCoordinateItem::hasEntries(const ZTableWidget* table)
{
    if (!table)
        return false;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* cell = table->item(row, column);
            const QString text = cell ? cell->text().trimmed() : QString();
            if (!text.isEmpty() && text != cell->data(Qt::UserRole).toString())
                return true;
        }
    return false;
}

// With a tag connected directly, opening a page requests that group, as one reply carries only
// one. For other roles changing the page requests nothing.
void ZCoordinateItem::handlePageActivated(int index)
{
    if (ZRoleItem::me && ZRoleItem::me->roleOfNodeConnectedDirectly() == kRoleTag)
        emit readCoordinatesRequired(index);
}

// Takes mode, id and group from the received frame but the role from the displayed one, which the
// user may have changed. The page count is settled first, then the cells are prepared, and only
// then is the group filled in, because each step relies on the one before.
void ZCoordinateItem::updateUI()
{
    const Frame received = receivedFrame();
    // Reset before the early returns, so that unreadShownGroup() reports nothing when no page was
    // chosen.
    shownPage_ = -1;
    const int anchors = kWirelessNodeLimits.value(LPSMode(received.localMode())).value(kRoleAnchor, 0);
    if (anchors == 0)
        return; // the pages stay as they are

    anchorLimit_ = anchors;
    // Group n holds anchors 10 * n to 10 * n + 9. A limit of 24 gives pages 0 to 2, the last with
    // 4 rows.
    const int lastPage = anchors / 10;
    while (pages_->pages().size() <= lastPage) {
        const int index = pages_->pages().size();
        factory_->setIndexAndRow(index, index == lastPage ? anchors - 10 * lastPage : 10);
        pages_->addNewPage(tr("Group ") + QString::number(index));
        connect(table(index), &QTableWidget::itemChanged, this, &ZCoordinateItem::handleCellChanged);
    }
    // Pages go from the end, so the index of each remaining page still equals its group number.
    while (pages_->pages().size() > lastPage + 1)
        pages_->deletePage(pages_->pages().size() - 1);
    // Pages made for another mode get this mode's rows: a page left short
    // would write its missing anchors as vacant slots and erase them.
    for (int index = 0; index <= lastPage; ++index) {
        const int rows = index == lastPage ? anchors - 10 * lastPage : 10;
        ZTableWidget* page = table(index);
        if (!page || page->rowCount() == rows)
            continue;
        page->setRowCount(rows);
        page->setVerticalHeaderLabels(ZCoordinatePageFactory::rowLabels(index, rows));
    }

    // The pages hold the groups read of this node until a reply of another
    // node (or mode) comes: reading the group of the page shown after the
    // first reply keeps that reply's page.
    const ReplyNode node{received.role, received.id, received.localMode()};
    const bool sameNode = node == replyNode_;
    replyNode_ = node;
    const quint8 role = displayedFrame().role;
    // A role without coordinates shows none.
    const bool hasCoordinates = role == kRoleAnchor || role == kRoleTag || role == kRoleConsole;
    // Runs before fillGroup() because it also creates the cells of rows just added. The cells are
    // disabled for a tag. Entries in other groups survive a further reply of the same node, but
    // not a change of node or mode.
    prepareCells(role != kRoleTag, !sameNode || !hasCoordinates);
    if (!sameNode)
        readGroups_.clear();

    switch (role) {
    case kRoleAnchor:
        // An anchor opens on the page that lists itself: id 23 is on page 2. A tag keeps the page
        // the user is on.
        pages_->setCurrentPage(received.id / 10);
        break;
    case kRoleTag:
        break;
    case kRoleConsole:
        pages_->setCurrentPage(0);
        break;
    default:
        return;
    }
    shownPage_ = pages_->currentIndex();

    // The reply fills the page of the group it carries.
    const int group = received.coordinateGroup;
    if (!table(group)) {
        zWarning().noquote() << QStringLiteral("anchor coordinates of group %1 received: the local mode has %2 "
                                               "groups, they are not shown")
                                    .arg(group)
                                    .arg(pages_->pages().size());
        return;
    }
    // The reply replaces all cells of its group, typed entries included, unlike takeReadGroup().
    fillGroup(group, coordinatesOf(received), false);
    updateMarkers();
}

void ZCoordinateItem::prepareCells(bool enabled, bool empty)
{
    // setFlags(), setText() and setData() each emit itemChanged; the flag keeps
    // handleCellChanged() from taking these changes for the user's input.
    filling_ = true;
    for (int index = 0; index < pages_->pages().size(); ++index) {
        ZTableWidget* page = table(index);
        for (int row = 0; row < page->rowCount(); ++row)
            for (int column = 0; column < page->columnCount(); ++column) {
                QTableWidgetItem* cell = page->item(row, column);
                if (!cell) {
                    cell = new QTableWidgetItem;
                    page->setItem(row, column, cell);
                }
                cell->setFlags(enabled ? cell->flags() | Qt::ItemIsEnabled : cell->flags() & ~Qt::ItemIsEnabled);
                if (empty) {
                    cell->setText(QString());
                    cell->setData(Qt::UserRole, QVariant());
                }
            }
    }
    filling_ = false;
}

// Follows the page choice of updateUI() without changing the page: anchor 23 gives 2, a tag gives
// the current page, and other roles or a negative id give 0.
int ZCoordinateItem::groupShownFor(Role role, int id) const
{
    switch (role) {
    case kRoleAnchor:
        return id >= 0 ? id / 10 : 0;
    case kRoleTag:
        return qMax(0, pages_->currentIndex());
    default:
        return 0;
    }
}

// The group of the page chosen by the last updateUI() if it is still on screen and has not been
// read, else -1. A user who has moved to another page therefore gets -1.
int ZCoordinateItem::unreadShownGroup() const
{
    return shownPage_ >= 0 && shownPage_ == pages_->currentIndex() && !readGroups_.contains(shownPage_) ? shownPage_
                                                                                                       : -1;
}

// Takes the reply to a read of a single group. Only empty cells are filled, so what the user typed
// while the read was under way stays. Returns false, storing nothing, when the group has no page.
bool ZCoordinateItem::takeReadGroup(const Frame& reply)
{
    const int group = reply.coordinateGroup;
    if (!table(group))
        return false;
    fillGroup(group, coordinatesOf(reply), true);
    updateMarkers();
    return true;
}

void ZCoordinateItem::fillGroup(int group, const Coordinates& coordinates, bool emptyCellsOnly)
{
    ZTableWidget* page = table(group);
    // All slots are stored, even those without a row in the table, because updateData() may have
    // to write them back.
    readGroups_.insert(group, coordinates);
    filling_ = true;
    for (int row = 0; row < qMin(page->rowCount(), kSlots); ++row)
        for (int axis = 0; axis < kAxes; ++axis) {
            QTableWidgetItem* cell = page->item(row, axis);
            if (!cell) {
                cell = new QTableWidgetItem;
                page->setItem(row, axis, cell);
            }
            const QString text = coordinateText(coordinates[size_t(row * kAxes + axis)]);
            if (!emptyCellsOnly || cell->text().trimmed().isEmpty())
                cell->setText(text);
            // Set even where a typed entry is kept, so hasEntries() compares that entry with the
            // value just read.
            cell->setData(Qt::UserRole, text);
        }
    filling_ = false;
}

// Checks an edit as soon as it is made. Clearing a cell is allowed; text that is not a valid
// coordinate is replaced by the value last read, which is empty for a group not read yet.
void ZCoordinateItem::handleCellChanged(QTableWidgetItem* cell)
{
    if (filling_)
        return;
    const QString text = cell->text().trimmed();
    qint32 millimetres = 0;
    if (text.isEmpty() || parseCoordinate(text, &millimetres))
        return;
    const QString anchor = cell->tableWidget()->verticalHeaderItem(cell->row())
                               ? cell->tableWidget()->verticalHeaderItem(cell->row())->text()
                               : QString::number(cell->row());
    // Restoring the text emits itemChanged again; the flag stops that from re-entering the check.
    filling_ = true;
    cell->setText(cell->data(Qt::UserRole).toString());
    filling_ = false;
    const QString message =
        tr("\"%1\" is refused for %2: a coordinate is a number of metres from -8388.607 to 8388.607").arg(text, anchor);
    // Deferred to the event loop so that the message box opens after itemChanged has returned;
    // with this as context, the call is dropped if the item is destroyed first.
    QTimer::singleShot(0, this, [message] { ZMessageManager::showMessageBox(message); });
}

// Draws every group read, not just the latest, because the current model may have changed and have
// none of the markers yet. Without a model it tries again every 300 ms, and markerRetryPending_
// keeps replies arriving meanwhile from starting further timers.
void ZCoordinateItem::updateMarkers()
{
    if (readGroups_.isEmpty())
        return;
    ModelManager* model = currentModelManager();
    if (!model) {
        if (!markerRetryPending_) {
            markerRetryPending_ = true;
            QTimer::singleShot(kMarkerRetryMs, this, [this] {
                markerRetryPending_ = false;
                updateMarkers();
            });
        }
        return;
    }
    // Connected once per model, since placeMarkers() adds the entry tested here. Removing it on
    // destruction matters because a later model could get the same address and would then be taken
    // as already having its markers.
    if (!anchorResources_.contains(model))
        connect(model, &QObject::destroyed, this, [this, model] { anchorResources_.remove(model); });
    for (auto group = readGroups_.cbegin(); group != readGroups_.cend(); ++group)
        placeMarkers(model, group.key(), group.value());
}

// Positions come from the values read, not from the cells, so an entry not yet written to the node
// does not move a marker. Row 3 of group 2 is anchor 23, named "A23".
void ZCoordinateItem::placeMarkers(ModelManager* model, int group, const Coordinates& read)
{
    QMap<quint64, Markers>& resources = anchorResources_[model];
    const ZTableWidget* page = table(group);
    for (int row = 0; page && row < qMin(page->rowCount(), kSlots); ++row) {
        const quint64 anchor = quint64(10 * group + row);
        const float x = float(read[size_t(row * kAxes)]) / 1000.0f;
        const float y = float(read[size_t(row * kAxes + 1)]) / 1000.0f;
        const float z = float(read[size_t(row * kAxes + 2)]) / 1000.0f;
        // The appearance is set only when an anchor is first met in a model; later replies change
        // the position and leave the look alone.
        if (!resources.contains(anchor)) {
            const QString name = QStringLiteral("A%1").arg(anchor);
            BaseResourceItem* marker2D = model->getResourceItem(ResourceType::Scatter, ProtocolParameter::kProtocolName,
                                                                name, true, nullptr, true);
            BaseResourceItem* marker3D = model->getResourceItem(
                ResourceType::Scatter3D, ProtocolParameter::kProtocolName, name, true, nullptr, true);
            if (marker2D) {
                marker2D->setData(ScatterResourceItem::MarkerFilePathColumn, kAnchorMarkerFile);
                marker2D->setData(ScatterResourceItem::MarkerTypeColumn, 2);
                marker2D->setData(ScatterResourceItem::ShowLineTrackColumn, false);
                marker2D->setData(ScatterResourceItem::ShowScatterTrackColumn, false);
                marker2D->setData(BaseResourceItem::VisibleColumn, true);
            }
            if (marker3D) {
                marker3D->setData(Scatter3DResourceItem::MarkerTypeColumn, int(Scatter3DResourceItem::Pyramid));
                marker3D->setData(Scatter3DResourceItem::ShowScatterTrackColumn, false);
                marker3D->setData(ChartResourceItem::ColorColumn, QColor(Qt::blue));
                marker3D->setData(BaseResourceItem::VisibleColumn, true);
            }
            resources.insert(anchor, Markers(marker2D, marker3D));
        }
        const Markers& markers = resources[anchor];
        // One vacant axis is enough to clear both markers, as a position needs all three.
        if (isVacant(x) || isVacant(y) || isVacant(z)) {
            for (BaseResourceItem* marker : {markers.first.data(), markers.second.data()}) {
                if (marker) {
                    marker->handleDataCleared();
                    marker->setUpdated(true);
                }
            }
            continue;
        }
        if (markers.first)
            markers.first->setData(ChartResourceItem::ValueColumn, QVariant::fromValue(ScatterValue{x, y, 0.0f}));
        if (markers.second)
            markers.second->setData(ChartResourceItem::ValueColumn,
                                    QVariant::fromValue(Scatter3DValue{x, y, z, 0.0f, 0.0f, 0.0f}));
    }
}

void ZCoordinateItem::noteNotWritten(int page, const QString& why)
{
    noteItem(this, tr("Coordinates: the entries of group %1 are not written, %2").arg(page).arg(why));
}

// Picks the group for a write in this order: the current page if it has entries, the first page
// that has some, the current group if read, the lowest group read. The result may be a group not
// read yet, and is -1 when there is nothing to write.
int ZCoordinateItem::groupToWrite() const
{
    const int current = pages_->currentIndex();
    if (hasEntries(table(current)))
        return current;
    for (int index = 0; index < pages_->pages().size(); ++index) {
        if (hasEntries(table(index)))
            return index;
    }
    if (readGroups_.contains(current))
        return current;
    return readGroups_.isEmpty() ? -1 : readGroups_.firstKey();
}

// A write replaces the whole group, so a group with entries must be read first to know its other
// slots. Gives that group, or -1 when the write can go ahead.
int ZCoordinateItem::groupToReadFirst() const
{
    const int group = groupToWrite();
    return group >= 0 && !readGroups_.contains(group) ? group : -1;
}

// Starts from the integers read and replaces only the coordinates the user changed. Entries that
// cannot go out with this write are noted and stay in their cells.
void ZCoordinateItem::updateData()
{
    Frame& out = outgoingFrame();
    int group = groupToWrite();
    if (!readGroups_.contains(group)) {
        // Its group was not read: a group read goes back, with its entries.
        const int current = pages_->currentIndex();
        group = readGroups_.contains(current) ? current : (readGroups_.isEmpty() ? -1 : readGroups_.firstKey());
    }
    ZTableWidget* page = group >= 0 ? table(group) : nullptr;
    if (!page) {
        // No page holds a group as read: what was read goes back unchanged.
        const Frame& displayed = displayedFrame();
        out.coordinateGroup = displayed.coordinateGroup;
        const Coordinates coordinates = coordinatesOf(displayed);
        for (int i = 0; i < int(coordinates.size()); ++i)
            out.anchorCoordinates[i].set(coordinates[size_t(i)]);
        for (int index = 0; index < pages_->pages().size(); ++index) {
            if (hasEntries(table(index)))
                noteNotWritten(index, tr("the group was not read from the node"));
        }
        return;
    }
    // The group is known to be in readGroups_ here, so operator[] finds it and does not insert an
    // empty one.
    const Coordinates& read = readGroups_[group];
    out.coordinateGroup = quint8(group);
    const int rows = qMin(page->rowCount(), kSlots);
    for (int row = 0; row < rows; ++row)
        for (int axis = 0; axis < kAxes; ++axis) {
            const int slot = row * kAxes + axis;
            const QTableWidgetItem* cell = page->item(row, axis);
            const QString text = cell ? cell->text().trimmed() : QString();
            qint32 value = read[size_t(slot)];
            // Text that is empty or unchanged is not parsed: 1234567 mm is shown as "1234.57", and
            // parsing that would alter a coordinate nobody touched.
            if (!text.isEmpty() && text != cell->data(Qt::UserRole).toString() && !parseCoordinate(text, &value)) {
                value = read[size_t(slot)];
                noteItem(this, tr("%1: \"%2\" is not a coordinate, the value read (%3 m) is written unchanged")
                                   .arg(page->verticalHeaderItem(row)->text(), text, coordinateText(value)));
            }
            out.anchorCoordinates[slot].set(value);
        }
    // Slots below the last row of the table. Those past the mode's limit are marked unused: with
    // 24 anchors, group 2 does so from row 4 on. A slot still within the limit keeps the value
    // read, so a short table does not erase an anchor.
    for (int row = rows; row < kSlots; ++row) {
        const bool anchorOfTheMode = 10 * group + row < anchorLimit_;
        for (int axis = 0; axis < kAxes; ++axis) {
            const int slot = row * kAxes + axis;
            out.anchorCoordinates[slot].set(anchorOfTheMode ? read[size_t(slot)] : ProtocolParameter::kUnusedCoordinate);
        }
    }
    // Entries on other pages are reported with the reason, so the user does not take them as
    // written.
    for (int index = 0; index < pages_->pages().size(); ++index) {
        if (index != group && hasEntries(table(index)))
            noteNotWritten(index, readGroups_.contains(index)
                                      ? tr("a write carries one group: write each group on its own")
                                      : tr("the group was not read from the node"));
    }
}

} // namespace Pellaron
