#pragma once

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <utility>

class QComboBox;

// A value a device reported that the settings page does not offer (a baud
// rate outside the list, an output protocol its role is not offered, a
// number outside a spin box's range) is shown as it is, marked as the
// device's current value, and written back unchanged unless the user picks
// another. Combo boxes get one extra entry for it, the last one, whose data
// holds the value; spin boxes (ZKeptValueSpinBox) show it beyond their range
// until the user steps or types into the range. GUI thread only.
namespace ZKeptValue {

// "<text> (current)": how a kept value is shown.
QString marked(const QString& text);

// Appends the entry of a kept value (text as marked()) and selects it.
// An entry added before is dropped first.
void offer(QComboBox* box, const QString& text, const QVariant& value);
// Selects the entry of that text (exact match) when the box has one, else
// shows the value in the kept entry.
void select(QComboBox* box, const QString& text, const QVariant& value);
// Takes the kept entry out of the box, when it has one.
void drop(QComboBox* box);
// Whether the entry selected is the kept one.
bool isChosen(const QComboBox* box);
// The value of the kept entry selected; invalid when it is not selected.
QVariant chosenValue(const QComboBox* box);
// The number the selected entry stands for: the kept entry's value, else
// the entry's text as an unsigned decimal number (0 when it is none or no
// entry is selected).
quint32 chosenNumber(const QComboBox* box);

} // namespace ZKeptValue

// A spin box (QSpinBox or QDoubleSpinBox) with a range the user chooses
// from and, besides, one value a device reported outside that range, shown
// as "<value> (current)". Stepping or typing leads into the range only;
// once the user left the kept value it is gone.
template <typename Box>
class ZKeptValueSpinBoxT : public Box
{
public:
    using Value = decltype(std::declval<const Box&>().value());

    explicit ZKeptValueSpinBoxT(QWidget* parent = nullptr)
        : Box(parent)
    {
        QObject::connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
            if (hasKept_ && this->value() != kept_)
                forgetKept();
        });
    }

    // The range offered; a kept value outside it stays shown.
    void setChoiceRange(Value minimum, Value maximum)
    {
        low_ = minimum;
        high_ = maximum;
        applyRange();
    }
    Value choiceMinimum() const { return low_; }
    Value choiceMaximum() const { return high_; }

    // Shows a value the device reported: as it is when outside the range
    // (kept), else as a plain choice.
    void showDeviceValue(Value value)
    {
        hasKept_ = value < low_ || value > high_;
        kept_ = hasKept_ ? value : Value();
        applyRange();
        Box::setValue(value);
        if (hasKept_)
            kept_ = this->value(); // as the box keeps it (decimals)
        this->setToolTip(hasKept_ ? ZKeptValue::marked(Box::textFromValue(value)) : QString());
    }
    // Whether the box shows the kept value now.
    bool isKeptValueShown() const { return hasKept_ && this->value() == kept_; }

    void stepBy(int steps) override
    {
        // From the kept value the first step leads to the nearer end of the
        // range; within it, steps stop at its ends.
        const Value now = this->value();
        Value next = now + Value(steps) * this->singleStep();
        if (isKeptValueShown())
            next = now > high_ ? high_ : low_;
        Box::setValue(std::clamp(next, low_, high_));
        forgetKept();
        this->selectAll();
    }

    QValidator::State validate(QString& text, int& pos) const override
    {
        if (hasKept_ && text == textFromValue(kept_))
            return QValidator::Acceptable;
        const QValidator::State state = Box::validate(text, pos);
        if (state != QValidator::Acceptable)
            return state;
        const Value value = Box::valueFromText(text);
        return (value >= low_ && value <= high_) || (hasKept_ && value == kept_) ? QValidator::Acceptable
                                                                                   : QValidator::Intermediate;
    }

protected:
    typename QAbstractSpinBox::StepEnabled stepEnabled() const override
    {
        if (this->isReadOnly())
            return QAbstractSpinBox::StepNone;
        const Value now = this->value();
        typename QAbstractSpinBox::StepEnabled enabled = QAbstractSpinBox::StepNone;
        if (now > low_)
            enabled |= QAbstractSpinBox::StepDownEnabled;
        if (now < high_)
            enabled |= QAbstractSpinBox::StepUpEnabled;
        return enabled;
    }

    QString textFromValue(Value value) const override
    {
        const QString text = Box::textFromValue(value);
        return hasKept_ && value == kept_ ? ZKeptValue::marked(text) : text;
    }

    Value valueFromText(const QString& text) const override
    {
        if (hasKept_ && text == textFromValue(kept_))
            return kept_;
        return Box::valueFromText(text);
    }

private:
    void forgetKept()
    {
        if (!hasKept_)
            return;
        hasKept_ = false;
        const Value now = std::clamp(this->value(), low_, high_);
        applyRange();
        Box::setValue(now);
        this->setToolTip(QString());
    }

    void applyRange()
    {
        Box::setRange(hasKept_ ? std::min(low_, kept_) : low_, hasKept_ ? std::max(high_, kept_) : high_);
    }

    Value low_ = Value(0);
    Value high_ = Value(99);
    Value kept_ = Value();
    bool hasKept_ = false;
};

using ZKeptValueSpinBox = ZKeptValueSpinBoxT<QSpinBox>;
using ZKeptValueDoubleSpinBox = ZKeptValueSpinBoxT<QDoubleSpinBox>;
