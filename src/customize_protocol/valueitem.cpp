/*
 * Decodes, shows and composes one typed value of a frame. On the receiving side updateValue
 * decodes the bytes and keeps the newest value, which updateGuiFromReceived later moves into the
 * labels. On the sending side updateDataFromGui encodes the edit fields and passes refusals to the
 * root, while updateGuiForWrite puts a frame's elements back into the fields. Both decoding paths
 * move the shared position on by the value's size, so the items of a frame must be walked in
 * order.
 */
#include "customize_protocol/valueitem.h"

#include "common/widgets/zfont.h"
#include "common/widgets/zwraplabel.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/rootitem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace CustomizeProtocol {

namespace {

constexpr int kElementsPerRow = 4;
constexpr int kLabelCharacters = 10;

} // namespace

ValueItem::ValueItem(const Json& description, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
    name_ = QString::fromStdString(description.at(kName).get<std::string>());
    variant_.parse(description.at(kDataType).get<std::string>(), name_);
    // Copied after parsing, so that the frame-processing thread and the GUI thread each have a
    // codec of their own for the same type.
    writeVariant_ = variant_;
    minimumLength_ = variant_.size;
    appendVariantNames(variant_.names);
}

const QStringList& ValueItem::receivedNames()
{
    // A flag rather than an empty list tells that the names were made, so a value without names is
    // not worked through again on each frame. The suffix is read once; a later change of it would
    // not show in the names.
    if (!receivedNamesMade_) {
        const QString suffix = nameSuffix();
        for (const QString& name : qAsConst(variant_.names))
            receivedNames_ << name + suffix;
        receivedNamesMade_ = true;
    }
    return receivedNames_;
}

void ValueItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                            QList<QVariant>* values)
{
    // No length is checked here: the caller must make sure that minimumLength_ bytes follow the
    // position.
    const QVariant value = variant_.update(data + *position);
    *position += minimumLength_;
    // Only the newest is shown: it takes the place of an older one.
    if (receivedValues_.isEmpty())
        receivedValues_.append(value);
    else
        receivedValues_.first() = value;
    const QVariantList elements = value.toList();
    // The export row gets every element, while the named values below stop at the shorter of the
    // two lists. An element whose name is already in the hash replaces the older entry.
    values->append(elements);
    const QStringList& names = receivedNames();
    for (int i = 0; i < names.size() && i < elements.size(); ++i)
        namedValues->insert(names.at(i), elements.at(i));
    handleValueUpdated(value);
}

void ValueItem::updateGuiFromReceived()
{
    // Builds the box if it is not there yet; once it exists the call returns at once, so each
    // refresh can make it.
    generateGui();
    if (receivedValues_.isEmpty())
        return;
    const QVariantList elements = receivedValues_.last().toList();
    // Emptied once taken, so a refresh without a new frame leaves the labels as they are.
    receivedValues_.clear();
    for (int i = 0; i < labels_.size() && i < elements.size(); ++i)
        labels_.at(i)->setText(elements.at(i).toString());
}

void ValueItem::generateGui()
{
    // Without a block as parent there is no box, and labels_ and edits_ stay empty; the loops over
    // them then do nothing.
    auto* block = dynamic_cast<PureBlockItem*>(parent_);
    if (!block || box_)
        return;
    box_ = new QGroupBox(name_);
    block->addSubItem(box_);
    QGridLayout* layout = makeGrid(box_);
    RootItem* root = rootItem();
    const int count = variant_.count;
    int firstEditRow = 0;
    if (root && root->isForRead() && count > 0) {
        for (int i = 0; i < count; ++i) {
            QLabel* label = makeLabel(box_);
            layout->addWidget(label, i / kElementsPerRow, i % kElementsPerRow);
            labels_.append(label);
        }
        // The row count is rounded up: 5 elements fill rows 0 and 1, and (5 + 3) / 4 = 2 is the
        // first row of the edit fields.
        firstEditRow = (count + kElementsPerRow - 1) / kElementsPerRow;
    }
    if (root && root->isForWrite() && count > 0) {
        for (int i = 0; i < count; ++i) {
            auto* edit = new QLineEdit(box_);
            layout->addWidget(edit, firstEditRow + i / kElementsPerRow, i % kElementsPerRow);
            // Qt emits editingFinished for the user's input but not for setText, so filling the
            // fields in updateGuiForWrite does not set off a new composition.
            QObject::connect(edit, &QLineEdit::editingFinished, root, &RootItem::uiChanged);
            edits_.append(edit);
        }
        refusalLabel_ = makeRefusalLabel(layout);
    }
}

QGridLayout* ValueItem::makeGrid(QWidget* box)
{
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setHorizontalSpacing(5);
    layout->setVerticalSpacing(10);
    return layout;
}

QLabel* ValueItem::makeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(monospaceFont());
    // Room for the codec's ten-character texts, numbers aligned as they are.
    label->setMinimumWidth(fontWidth(label->font(), kLabelCharacters));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* ValueItem::makeRefusalLabel(QWidget* parent)
{
    // It names the typed values it refuses, of any length.
    auto* label = new ZWrapLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

QLabel* ValueItem::makeRefusalLabel(QGridLayout* grid)
{
    QLabel* label = makeRefusalLabel(grid->parentWidget());
    // rowCount() is the first row below the fields, and the label spans all columns in it.
    grid->addWidget(label, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
    return label;
}

void ValueItem::showRefusals(QLabel* label, const QStringList& refusals)
{
    label->setText(refusals.join(QLatin1Char('\n')));
    label->setVisible(!refusals.isEmpty());
}

QStringList ValueItem::encodeEdits(const ZcVariant& codec, const QList<QLineEdit*>& edits, QLabel* refusalLabel,
                                   QByteArray* out)
{
    QList<QVariant> elements;
    elements.reserve(codec.count);
    // The codec gets exactly codec.count elements, with empty texts where no field exists, so a
    // frame can be composed before the box is built.
    for (int i = 0; i < codec.count; ++i)
        elements.append(i < edits.size() ? edits.at(i)->text() : QString());
    const QList<int> refused = codec.updateRawData(elements, out);
    QStringList refusals;
    for (int i = 0; i < edits.size(); ++i) {
        const QString refusal = refused.contains(i) ? codec.refusal(i, elements.value(i)) : QString();
        if (!refusal.isEmpty())
            refusals << refusal;
        // Set for accepted fields too: the empty text removes the tool tip of an earlier refusal.
        edits.at(i)->setToolTip(refusal);
    }
    // Elements without a field of their own were empty, which always fits.
    if (refusalLabel)
        showRefusals(refusalLabel, refusals);
    return refusals;
}

void ValueItem::updateDataFromGui(QByteArray* out)
{
    const QStringList refusals = encodeEdits(writeVariant_, edits_, refusalLabel_, out);
    // An empty list is passed on as well; the root is told the outcome of each composition.
    if (RootItem* root = rootItem())
        root->refuseValues(refusals);
}

void ValueItem::updateGuiForWrite(const char* data, int* position)
{
    const QVariantList elements = writeVariant_.update(data + *position).toList();
    *position += minimumLength_;
    for (int i = 0; i < edits_.size() && i < elements.size(); ++i)
        edits_.at(i)->setText(elements.at(i).toString());
    handleGuiForWriteUpdated(elements);
}

void ValueItem::handleValueUpdated(const QVariant& value)
{
    Q_UNUSED(value)
}

void ValueItem::handleGuiForWriteUpdated(const QList<QVariant>& values)
{
    Q_UNUSED(values)
}

} // namespace CustomizeProtocol
