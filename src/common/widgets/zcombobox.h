#pragma once

#include <QComboBox>

class QStyleOptionComboBox;

// A combo box that reports changes of its enabled state. A current text
// longer than the box is shortened in the middle, so that both ends of a
// long name (a port path, for one) stay readable.
class ZComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZComboBox(QWidget* parent = nullptr);

    QStringList allItemStrings() const;
    // The current text as it is drawn at the present width.
    QString shownText() const;

signals:
    void enableChanged(bool enable);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text shortened to the text field of the box drawn with the option.
    QString fittedText(const QStyleOptionComboBox& option) const;
};
