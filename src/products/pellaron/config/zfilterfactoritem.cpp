/*
 * Edits one byte of the parameter frame through two widgets that stay in step. updateUI() loads
 * both from the displayed frame, and each edit goes back into that frame through one of the two
 * handlers. updateData() settles the widgets first, then copies the slider's value to the outgoing
 * frame.
 */
#include "products/pellaron/config/zfilterfactoritem.h"

#include "common/widgets/zboldlabel.h"
#include "products/pellaron/config/configitemsupport.h"

#include <QGridLayout>
#include <QSlider>
#include <QSpinBox>

namespace Pellaron {

ZFilterFactorItem::ZFilterFactorItem(QWidget* parent)
    : QWidget(parent)
    , spinBox_(new QSpinBox(this))
    , slider_(new QSlider(Qt::Horizontal, this))
{
    spinBox_->setRange(0, 255);
    slider_->setRange(0, 255);
    slider_->setToolTip(
        QStringLiteral("<html><head/><body><p><img src=:/images/filterproperty.png/></p></body></html>"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new ZBoldLabel(itemCaption(kItemFilterFactor), this);
    caption->setBuddy(spinBox_);
    // the same value as the box, named apart from it
    slider_->setAccessibleName(tr("%1 slider").arg(caption->text()));
    layout->addWidget(caption, 0, 0);
    layout->addWidget(spinBox_, 0, 1);
    layout->addWidget(slider_, 1, 0, 1, 2);

    connect(slider_, &QSlider::valueChanged, this, &ZFilterFactorItem::handleSliderValueChanged);
    connect(spinBox_, &QSpinBox::editingFinished, this, &ZFilterFactorItem::handleSpinBoxEditingFinished);
}

void ZFilterFactorItem::updateUI()
{
    const int value = displayedFrame().filterFactor;
    // Moving the slider runs handleSliderValueChanged(), which writes the same number back to the
    // displayed frame, so refreshing changes nothing there.
    slider_->setValue(value);
    spinBox_->setValue(value);
}

void ZFilterFactorItem::handleSliderValueChanged(int value)
{
    // No loop arises: setValue() on the box does not emit editingFinished, the only box signal
    // connected.
    spinBox_->setValue(value);
    displayedFrame().filterFactor = quint8(value);
}

void ZFilterFactorItem::handleSpinBoxEditingFinished()
{
    slider_->setValue(spinBox_->value());
    displayedFrame().filterFactor = quint8(slider_->value());
}

void ZFilterFactorItem::updateData()
{
    // Brings a number typed but not yet confirmed by Enter or loss of focus to the slider, which
    // is read next.
    handleSpinBoxEditingFinished();
    outgoingFrame().filterFactor = quint8(slider_->value());
}

} // namespace Pellaron
