#pragma once

#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QSpinBox;

namespace Pellaron {

// A setting item that edits one byte of the parameter frame in a spin box:
// updateUI() shows the displayed frame's byte, finishing an edit stores the
// value in the displayed frame, updateData() writes it into the outgoing
// frame.
//
// A byte read outside the box's range shows clamped; unless the user edits
// it, a write keeps the byte as read and notes that, so that the device
// never gets the clamped value by accident.
class ZByteSpinBoxItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    using Field = quint8 ProtocolParameter::Frame_t::*;

    void updateUI() override;
    void updateData() override;

    QSpinBox* spinBox() const { return spinBox_; }
    QString caption() const { return caption_; }
    // Whether the byte shown lies outside the box's range (shown clamped).
    bool isValueClamped() const { return clampedFrom_ >= 0; }

protected:
    ZByteSpinBoxItem(const QString& caption, int minimum, int maximum, Field field, QWidget* parent);

private:
    void handleEditingFinished();

    QString caption_;
    Field field_;
    QSpinBox* spinBox_;
    int clampedFrom_ = -1; // the byte read when the box shows it clamped
};

} // namespace Pellaron
