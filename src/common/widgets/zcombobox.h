#pragma once

#include <QComboBox>

// A combo box that reports changes of its enabled state.
class ZComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZComboBox(QWidget* parent = nullptr);

    QStringList allItemStrings() const;

signals:
    void enableChanged(bool enable);

protected:
    void changeEvent(QEvent* event) override;
};
