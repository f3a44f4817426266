#pragma once

#include <QLabel>

class QTimer;

// A label that asks for a password on the third double click in a row.
class ZPasswordLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZPasswordLabel(QWidget* parent = nullptr);
    explicit ZPasswordLabel(const QString& text, QWidget* parent = nullptr);

    static constexpr int kRowMs = 1000;

signals:
    void passwordInputed(QString password);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTimer* timer_;
    int count_ = 0;
};
