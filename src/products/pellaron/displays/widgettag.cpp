/*
 * Shows the newest entry of one tag and grows a wrapping set of anchor labels as new anchor ids
 * turn up. Each label is held twice, in a map for lookup by id and in the flow for display, and
 * both are filled in the same step. Labels are not removed here, so an anchor absent from the
 * newest entry keeps its old distance.
 */
#include "products/pellaron/displays/widgettag.h"

#include "common/widgets/zflowlayout.h"
#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Pellaron {

namespace {
constexpr int kAnchorValueWidth = 8;  // characters of a distance
constexpr int kAnchorLabelWidth = 12; // characters of a whole anchor label
} // namespace

WidgetTag::WidgetTag(QWidget* parent)
    : WidgetNodeBase(parent)
    , voltageLabel_(generateVoltageLabel(this))
    , countLabel_(new ZLabel(QStringLiteral("Count"), this, kValueWidth))
{
    auto* row = new QHBoxLayout;
    row->addWidget(voltageLabel_);
    row->addWidget(countLabel_);
    contentLayout_->addLayout(row);

    auto* box = new QGroupBox(composeName(Name::dis, QString()), this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(box);
    scrollArea->setWidgetResizable(true);
    scrollArea->setObjectName(QStringLiteral("QAbstractScrollArea_WithoutBorder")); // the box has the frame
    // The area gets its layout before setWidget(): QScrollArea does not show a widget whose layout
    // is added later.
    anchorArea_ = new QWidget(scrollArea);
    anchorLayout_ = new ZFlowLayout(anchorArea_);
    scrollArea->setWidget(anchorArea_);
    boxLayout->addWidget(scrollArea);
    contentLayout_->addWidget(box, 1);
    // the box stays inside the tile's frame
    contentLayout_->setContentsMargins(2, 0, 2, 3);
}

// The list must not be empty, as last() is read unchecked; earlier records of the batch leave no
// trace here, not even their anchors.
void WidgetTag::handleFlush(const QList<Data>& records)
{
    const Node_t& node = records.last().node;
    setLabelNumber(voltageLabel_, ProtocolNodeFrame4::tagVolts(node.head.voltage));
    setLabelNumber(countLabel_, int(node.anchorCount));
    for (quint32 entry : node.anchors) {
        const quint8 anchorId = ProtocolNodeFrame4::anchorIdOf(entry);
        ZLabel* label = anchorLabels_.value(anchorId, nullptr);
        if (!label) {
            label = new ZLabel(Pellaron::roleIdText(kRoleAnchor, anchorId), anchorArea_, kAnchorValueWidth);
            label->setFixedCharacterCount(kAnchorLabelWidth);
            // Entered in the map at once, so a second entry with the same id finds this label and
            // overwrites its distance.
            anchorLabels_.insert(anchorId, label);
            // The id is the sort key, not a position: A3 first seen after A7 still stands before
            // it.
            anchorLayout_->insertWidget(anchorId, label);
        }
        setLabelNumber(label, ProtocolNodeFrame4::metresOf(entry));
    }
}

QList<ZLabel*> WidgetTag::anchorLabelsInOrder() const
{
    QList<ZLabel*> labels;
    for (int i = 0; i < anchorLayout_->count(); ++i) {
        if (auto* label = qobject_cast<ZLabel*>(anchorLayout_->itemAt(i)->widget()))
            labels << label;
    }
    return labels;
}

} // namespace Pellaron
