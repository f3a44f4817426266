/*
 * Keeps at most one extra entry in a combo box, found again by a mark in its item data, not by its
 * text. offer() and select() both call drop() first, so an earlier kept entry neither piles up nor
 * matches the search. The box's own minimum width waits in a dynamic property until drop()
 * restores it.
 */
#include "common/widgets/zkeptvalue.h"

#include <QComboBox>
#include <QCoreApplication>

namespace ZKeptValue {

namespace {
// Item data role of the kept entry's mark.
constexpr int kKeptRole = Qt::UserRole + 0x4B56;
// The box's own minimum width while a kept entry widens it.
const char* const kOwnMinimumWidth = "keptValueOwnMinimumWidth";

int keptIndex(const QComboBox* box)
{
    // Searched from the end, since offer() appends the entry there; -1 when no entry carries the
    // mark.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i, kKeptRole).toBool())
            return i;
    }
    return -1;
}
} // namespace

QString marked(const QString& text)
{
    return QCoreApplication::translate("ZKeptValue", "%1 (current)").arg(text);
}

void offer(QComboBox* box, const QString& text, const QVariant& value)
{
    drop(box);
    // The entry is wider than the choices the box was first shown with.
    if (box->sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->addItem(marked(text), value);
    const int index = box->count() - 1;
    box->setItemData(index, true, kKeptRole);
    box->setItemData(index, QCoreApplication::translate("ZKeptValue", "The device's current value; it is not "
                                                                      "among the choices offered here"),
                     Qt::ToolTipRole);
    box->setCurrentIndex(index);
    // Never elided, also where the window is as narrow as it can be.
    if (!box->property(kOwnMinimumWidth).isValid())
        box->setProperty(kOwnMinimumWidth, box->minimumWidth());
    // The larger width wins: with an own minimum of 80 and a hint of 120 the box gets 120, and
    // drop() sets 80 again.
    box->setMinimumWidth(qMax(box->property(kOwnMinimumWidth).toInt(), box->sizeHint().width()));
}

void select(QComboBox* box, const QString& text, const QVariant& value)
{
    drop(box);
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        offer(box, text, value);
}

void drop(QComboBox* box)
{
    const int index = keptIndex(box);
    if (index >= 0)
        box->removeItem(index);
    const QVariant ownMinimum = box->property(kOwnMinimumWidth);
    if (ownMinimum.isValid()) {
        box->setMinimumWidth(ownMinimum.toInt());
        // An invalid QVariant removes the dynamic property, so the next offer() notes the minimum
        // width afresh.
        box->setProperty(kOwnMinimumWidth, QVariant());
    }
}

bool isChosen(const QComboBox* box)
{
    const int index = box->currentIndex();
    return index >= 0 && box->itemData(index, kKeptRole).toBool();
}

QVariant chosenValue(const QComboBox* box)
{
    return isChosen(box) ? box->currentData() : QVariant();
}

quint32 chosenNumber(const QComboBox* box)
{
    if (isChosen(box))
        return chosenValue(box).toUInt();
    bool ok = false;
    // "9600" gives 9600; a text such as "Auto", or an empty one, does not parse and ends as 0.
    const quint32 number = box->currentText().toUInt(&ok);
    return ok ? number : 0;
}

} // namespace ZKeptValue
