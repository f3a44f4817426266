/*
 * Decodes a position and an attitude lying back to back in a frame, shows them, and encodes typed
 * ones in the same order. Received frames pass through updateValue, which publishes the resources
 * and keeps the newest values until updateGuiFromReceived shows them. Sent frames are composed by
 * updateDataFromGui and shown and published by updateGuiForWrite. The two directions use separate
 * variants, resource pointers and line lists, so neither disturbs the other's state.
 */
#include "customize_protocol/positionattitudeitem.h"

#include "ModelView/Model/Resource/scatter3dvalue.h"
#include "ModelView/Model/Resource/scattervalue.h"
#include "customize_protocol/poseelements.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/resourcepublish.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/valueitem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace CustomizeProtocol {

namespace {

// A missing key throws from at(). The element check comes after parse because the count is known
// just then, and it reports the whole description, not the part alone.
void parsePart(const Json& description, const char* key, const QString& name, ZcVariant* variant)
{
    variant->parse(description.at(key).at(kDataType).get<std::string>(), name);
    requireThreeElements(description, *variant, QString::fromLatin1(key));
}

QStringList withSuffix(const QStringList& names, const QString& suffix)
{
    QStringList named;
    for (const QString& name : names)
        named << name + suffix;
    return named;
}

// Stops at the shorter list, so labels that were never built, or surplus elements, are simply
// passed over.
void showTexts(const QList<QVariant>& elements, const QList<QLabel*>& labels)
{
    for (int i = 0; i < labels.size() && i < elements.size(); ++i)
        labels.at(i)->setText(elements.at(i).toString());
}

void showTexts(const QList<QVariant>& elements, const QList<QLineEdit*>& edits)
{
    for (int i = 0; i < edits.size() && i < elements.size(); ++i)
        edits.at(i)->setText(elements.at(i).toString());
}

// Keeps only the newest: the window shows no other.
void keepNewest(QList<QVariant>* received, const QVariant& value)
{
    // The list thus holds at most one value, however many frames arrive between two refreshes.
    if (received->isEmpty())
        received->append(value);
    else
        received->first() = value;
}

// Elements beyond the third are ignored here. Position 1, 2, 3 with angles 10, 20, 30 gives the
// attitude (10, 20, 30), the 2-D point (1, 2) with heading 30, and the 3-D point (1, 2, 3) with
// all three angles.
void publishPose(const QList<QVariant>& p, const QList<QVariant>& a, const QString& owner, const QString& name,
                 BaseResourceItem** attitude, BaseResourceItem** scatter, BaseResourceItem** scatter3D)
{
    const QVector3D position = threeElements(p);
    const QVector3D angles = threeElements(a);
    publishResource(attitude, ResourceType::Attitude, owner, name, QVariant::fromValue(angles));
    publishResource(scatter, ResourceType::Scatter, owner, name,
                    QVariant::fromValue(ScatterValue{position.x(), position.y(), angles.z()}));
    publishResource(scatter3D, ResourceType::Scatter3D, owner, name,
                    QVariant::fromValue(Scatter3DValue{position.x(), position.y(), position.z(), angles.x(),
                                                       angles.y(), angles.z()}));
}

} // namespace

PositionAttitudeItem::PositionAttitudeItem(const Json& description, PureBlockItem* block)
    : ProtocolItemBase(block)
{
    parsePart(description, "position", QStringLiteral("pos"), &position_);
    parsePart(description, "attitude", QStringLiteral("angle"), &attitude_);
    minimumLength_ = attitude_.size + position_.size;
    // Copied after parsing, so the write side starts with the same types and names but decodes and
    // encodes in variants of its own.
    writePosition_ = position_;
    writeAttitude_ = attitude_;
    appendVariantNames(position_.names);
    appendVariantNames(attitude_.names);
}

void PositionAttitudeItem::makeNames()
{
    // The names are fixed by the first call; a later change of the suffix would not reach them.
    if (namesMade_)
        return;
    suffix_ = nameSuffix();
    positionNames_ = withSuffix(position_.names, suffix_);
    attitudeNames_ = withSuffix(attitude_.names, suffix_);
    namesMade_ = true;
}

void PositionAttitudeItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                                       QList<QVariant>* values)
{
    // Each part is read at the current offset, which then moves on by the part's size. With sizes
    // 6 and 12, an offset of 4 becomes 10 and then 22, so at least minimumLength_ = 18 bytes must
    // be there.
    const QVariant pos = position_.update(data + *position);
    *position += position_.size;
    const QVariant att = attitude_.update(data + *position);
    *position += attitude_.size;
    keepNewest(&receivedPositions_, pos);
    keepNewest(&receivedAttitudes_, att);

    // Done at the first frame and not in the constructor, which must not read anything of its
    // parent.
    makeNames();
    const QList<QVariant> p = pos.toList();
    const QList<QVariant> a = att.toList();
    // The protocol name is fetched while any resource is still missing. If the model gives none,
    // this stays true and the lookup is tried again with the next frame.
    const bool looksUp = positionLines_.isEmpty() || attitudeLines_.isEmpty() || !attitudeResource_ ||
                         !scatterResource_ || !scatter3DResource_;
    const QString owner = looksUp ? protocolName() : QString();
    // In this order the resources come into being on the first frame: it
    // sets their order in the model and the colours they take.
    publishLines(p, owner, positionNames_, &positionLines_);
    for (int i = 0; i < p.size() && i < positionNames_.size(); ++i)
        namedValues->insert(positionNames_.at(i), p.at(i));
    // Appends the elements one by one, not as a nested list, so each gets its own place among the
    // values, the position's before the attitude's.
    values->append(p);
    publishLines(a, owner, attitudeNames_, &attitudeLines_);
    for (int i = 0; i < a.size() && i < attitudeNames_.size(); ++i)
        namedValues->insert(attitudeNames_.at(i), a.at(i));
    values->append(a);
    publishPose(p, a, owner, name_ + suffix_, &attitudeResource_, &scatterResource_, &scatter3DResource_);
}

void PositionAttitudeItem::updateGuiFromReceived()
{
    // Makes sure the labels exist before texts are put into them.
    generateGui();
    // Empty when no frame came since the last refresh; the labels then keep their old texts.
    if (!receivedPositions_.isEmpty())
        showTexts(receivedPositions_.last().toList(), positionValueLabels_);
    if (!receivedAttitudes_.isEmpty())
        showTexts(receivedAttitudes_.last().toList(), attitudeValueLabels_);
    receivedPositions_.clear();
    receivedAttitudes_.clear();
}

void PositionAttitudeItem::generateGui()
{
    if (widget_)
        return;
    // On null nothing is kept, so the next call tries again.
    widget_ = newWidgetInBlock();
    if (!widget_)
        return;
    // The cast is unchecked: the widget from newWidgetInBlock must have a QHBoxLayout.
    auto* layout = static_cast<QHBoxLayout*>(widget_->layout());
    RootItem* root = rootItem();
    // One row per part lets a single loop build both boxes while the widgets land in the part's
    // own member lists.
    const struct
    {
        const char* title;
        int count;
        QList<QLabel*>* labels;
        QList<QLineEdit*>* edits;
        QLabel** refusalLabel;
    } parts[] = {{"position", position_.count, &positionValueLabels_, &positionEdits_, &positionRefusalLabel_},
                 {"attitude", attitude_.count, &attitudeValueLabels_, &attitudeEdits_, &attitudeRefusalLabel_}};
    for (const auto& part : parts) {
        auto* box = new QGroupBox(QString::fromLatin1(part.title), widget_);
        layout->addWidget(box);
        QGridLayout* grid = ValueItem::makeGrid(box);
        const bool reads = root && root->isForRead();
        if (reads) {
            for (int i = 0; i < part.count; ++i) {
                QLabel* label = ValueItem::makeLabel(widget_);
                grid->addWidget(label, 0, i);
                part.labels->append(label);
            }
        }
        if (root && root->isForWrite()) {
            for (int i = 0; i < part.count; ++i) {
                auto* edit = new QLineEdit(widget_);
                // The edit fields take row 1 below the received values, or row 0 when the root is
                // not for reading.
                grid->addWidget(edit, reads ? 1 : 0, i);
                // editingFinished comes from the user's Enter or loss of focus, not from setText,
                // so the texts set by updateGuiForWrite do not report a change.
                QObject::connect(edit, &QLineEdit::editingFinished, root, &RootItem::uiChanged);
                part.edits->append(edit);
            }
            *part.refusalLabel = ValueItem::makeRefusalLabel(grid);
        }
    }
}

void PositionAttitudeItem::updateDataFromGui(QByteArray* out)
{
    // The position must be encoded first: out grows in call order, and both decoders expect the
    // position ahead of the attitude.
    QStringList refusals = ValueItem::encodeEdits(writePosition_, positionEdits_, positionRefusalLabel_, out);
    refusals += ValueItem::encodeEdits(writeAttitude_, attitudeEdits_, attitudeRefusalLabel_, out);
    if (RootItem* root = rootItem())
        root->refuseValues(refusals);
}

void PositionAttitudeItem::updateGuiForWrite(const char* data, int* position)
{
    // Uses the write variants, leaving the state of the received side untouched.
    const QList<QVariant> p = writePosition_.update(data + *position).toList();
    *position += writePosition_.size;
    const QList<QVariant> a = writeAttitude_.update(data + *position).toList();
    *position += writeAttitude_.size;

    // Suffix and owner are needed while something is still to be looked up; afterwards both stay
    // empty and the string building is saved on each frame.
    const bool looksUp = attitudeWriteLines_.isEmpty() || positionWriteLines_.isEmpty() || !attitudeWriteResource_ ||
                         !scatterWriteResource_ || !scatter3DWriteResource_;
    const QString suffix = looksUp ? nameSuffix() + QStringLiteral("_w") : QString();
    const QString owner = looksUp ? protocolName() : QString();
    // Here the attitude lines are published before the position lines, the reverse of received
    // frames. Names are passed just for a list that is still empty.
    publishLines(a, owner, attitudeWriteLines_.isEmpty() ? withSuffix(writeAttitude_.names, suffix) : QStringList(),
                 &attitudeWriteLines_);
    publishLines(p, owner, positionWriteLines_.isEmpty() ? withSuffix(writePosition_.names, suffix) : QStringList(),
                 &positionWriteLines_);
    publishPose(p, a, owner, name_ + suffix, &attitudeWriteResource_, &scatterWriteResource_,
                &scatter3DWriteResource_);
    // Shows the values as decoded from the frame, replacing what was typed; without edit fields
    // this does nothing.
    showTexts(p, positionEdits_);
    showTexts(a, attitudeEdits_);
}

} // namespace CustomizeProtocol
