#pragma once

#include "common/widgets/zcombobox.h"

class QLineEdit;

// A combo box of positive integer values (baud rates) to which the user adds
// a value of his own: right click, type, Enter.
class ZComboBoxEditable : public ZComboBox
{
    Q_OBJECT
public:
    explicit ZComboBoxEditable(QWidget* parent = nullptr);

    QLineEdit* valueEditor() const { return editor_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insertTypedValue();
    void closeEditor();

    QWidget* editorFrame_;
    QLineEdit* editor_;
};
