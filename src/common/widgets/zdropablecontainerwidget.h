#pragma once

#include <QWidget>

// Accepts drops of one MIME type and hands their bytes to a handler.
class ZDropableContainerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZDropableContainerWidget(QWidget* parent = nullptr);

    void setMimeType(const QString& type) { mimeType_ = type; }
    QString mimeType() const { return mimeType_; }

protected:
    virtual void handleDropData(const QByteArray& data) = 0;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QString mimeType_;
};
