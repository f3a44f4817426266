#include "products/pellaron/config/zbytespinboxitem.h"

#include "products/pellaron/config/configitemsupport.h"

#include <QSpinBox>

namespace Pellaron {

ZByteSpinBoxItem::ZByteSpinBoxItem(const QString& caption, int minimum, int maximum, Field field, QWidget* parent)
    : QWidget(parent)
    , caption_(caption)
    , field_(field)
    , spinBox_(new QSpinBox(this))
{
    spinBox_->setRange(minimum, maximum);
    spinBox_->setValue(minimum);
    layOutCaptioned(this, caption, spinBox_);
    connect(spinBox_, &QSpinBox::editingFinished, this, &ZByteSpinBoxItem::handleEditingFinished);
}

void ZByteSpinBoxItem::updateUI()
{
    const int value = displayedFrame().*field_;
    spinBox_->setValue(value);
    const bool clamped = value < spinBox_->minimum() || value > spinBox_->maximum();
    clampedFrom_ = clamped ? value : -1;
    spinBox_->setToolTip(clamped ? tr("The value read is %1; it lies outside %2 to %3")
                                       .arg(value)
                                       .arg(spinBox_->minimum())
                                       .arg(spinBox_->maximum())
                                 : QString());
}

void ZByteSpinBoxItem::handleEditingFinished()
{
    // Leaving the box without a change keeps a clamped byte as read.
    if (clampedFrom_ >= 0 && displayedFrame().*field_ == clampedFrom_
        && spinBox_->value() == qBound(spinBox_->minimum(), clampedFrom_, spinBox_->maximum()))
        return;
    displayedFrame().*field_ = quint8(spinBox_->value());
    clampedFrom_ = -1;
    spinBox_->setToolTip(QString());
}

void ZByteSpinBoxItem::updateData()
{
    const quint8 read = displayedFrame().*field_;
    if (read < spinBox_->minimum() || read > spinBox_->maximum()) {
        outgoingFrame().*field_ = read;
        noteKeptValue(this, caption_, read);
        return;
    }
    outgoingFrame().*field_ = quint8(spinBox_->value());
}

} // namespace Pellaron
