#pragma once

#include <QWidget>

class ZLabel;

namespace Pellaron {

// One row of three values: a title, then "x: ", "y: " and "z: " with value
// fields 12 characters wide; they wrap under each other where the row is
// narrow.
class WidgetVector3D : public QWidget
{
    Q_OBJECT
public:
    WidgetVector3D(const QString& title, QWidget* parent);

    // The values as QString::number gives them ('g', 6 significant digits).
    void setValues(float x, float y, float z);
    // Empties the three values.
    void clear();

    ZLabel* xLabel() const { return xLabel_; }
    ZLabel* yLabel() const { return yLabel_; }
    ZLabel* zLabel() const { return zLabel_; }

private:
    ZLabel* xLabel_;
    ZLabel* yLabel_;
    ZLabel* zLabel_;
};

} // namespace Pellaron
