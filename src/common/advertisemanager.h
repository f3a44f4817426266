#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QTimer;

// The rotating messages of the log window: a short list fetched from the
// download server, shown one after another, each for its own display time.
// GUI thread only.
class AdvertiseManager : public QObject
{
    Q_OBJECT
public:
    explicit AdvertiseManager(QObject* parent = nullptr);

    // Fetches the messages file (waiting for the download) and starts showing
    // its messages; false when the file could not be downloaded.
    bool pullMessages();

    // "/messages.txt" below the news folder of the download server.
    static QString messagesUrl();

    QStringList messages() const { return messages_; }
    QVector<int> displayTimes() const { return displayTimes_; }

signals:
    void advertisementChanged(QString content);

private:
    void handleRotation();
    // Reads the language group of the downloaded INI file.
    void readMessages(const QString& fileName);

    QVector<int> displayTimes_;
    QStringList messages_;
    int currentIndex_ = -1;
    QTimer* rotationTimer_ = nullptr;
};
