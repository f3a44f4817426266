#pragma once

#include <QGroupBox>
#include <QVector>

class ZLabel;

namespace Pellaron {

// A titled box of count numbered values ("0: ", "1: " ...), columns to a line
// where the box has the room (fewer, wrapping, where it is narrow), each value
// field 12 characters wide.
class WidgetArray : public QGroupBox
{
    Q_OBJECT
public:
    WidgetArray(const QString& title, int count, QWidget* parent, int columns);

    int count() const { return labels_.size(); }
    ZLabel* label(int index) const { return labels_.value(index, nullptr); }
    // Value index as QString::number gives it ('g', 6 significant digits);
    // an index the array does not have is ignored.
    void setValue(int index, float value);
    // Empties every value.
    void clear();

private:
    QVector<ZLabel*> labels_;
};

} // namespace Pellaron
