#pragma once

#include <QElapsedTimer>
#include <QLabel>

// A label that opens a text input dialog on two quick double clicks.
class ZLabelHidedWithDialog : public QLabel
{
    Q_OBJECT
public:
    ZLabelHidedWithDialog(const QString& title, const QString& text, int width, QWidget* parent = nullptr);

    QString textInput() const { return textInput_; }
    void setTextInput(const QString& text) { textInput_ = text; }

    static constexpr int kSecondClickMs = 1000;

signals:
    void textInputed(QString text);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString title_;
    QString textInput_;
    QElapsedTimer sinceFirst_;
};
