#pragma once

#include "products/pellaron/config/protocolparameter.h"
#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

#include "common/widgets/zkeptvalue.h"

namespace Pellaron {

// A setting item that edits one byte of the parameter frame in a spin box:
// updateUI() shows the displayed frame's byte, finishing an edit stores the
// value in the displayed frame, updateData() writes it into the outgoing
// frame.
//
// A byte the node reports outside the box's range is shown as it is, marked
// as the node's current value, and written back unchanged unless the user
// enters another (ZKeptValueSpinBox). When the user changed what the range
// follows (isAsRead() false), the box clamps it instead.
class ZByteSpinBoxItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    using Field = quint8 ProtocolParameter::Frame_t::*;

    void updateUI() override;
    void updateData() override;

    ZKeptValueSpinBox* spinBox() const { return spinBox_; }
    QString caption() const { return caption_; }
    // Whether the box shows a byte read outside its range, kept as it is.
    bool isValueKept() const { return spinBox_->isKeptValueShown(); }

protected:
    ZByteSpinBoxItem(const QString& caption, int minimum, int maximum, Field field, QWidget* parent);

    // Whether the byte shown is the node's own, in the circumstances the
    // range was made for: by default, the byte is as read.
    virtual bool isAsRead() const;

private:
    void handleEditingFinished();

    QString caption_;
    Field field_;
    ZKeptValueSpinBox* spinBox_;
};

} // namespace Pellaron
