#pragma once

#include <QList>
#include <QObject>

class PlainTextEditWithFile;

// Watches every PlainTextEditWithFile and empties them all together when
// their estimated memory passes the budget (checked every 3000 ms). The views
// keep their text in their files. GUI thread only.
class PlainTextEditWithFileManager : public QObject
{
    Q_OBJECT
public:
    static PlainTextEditWithFileManager* me;

    // Makes the manager on the first call; later calls return it.
    static PlainTextEditWithFileManager* createInstance(QObject* parent = nullptr);
    ~PlainTextEditWithFileManager() override;

    void addPlainTextEdit(PlainTextEditWithFile* view);
    void removePlainText(PlainTextEditWithFile* view);
    QList<PlainTextEditWithFile*> views() const { return views_; }

    // 25 MB plus the estimate of every view.
    double estimatedMemory() const;
    // Clears every view when the estimate is above the budget; true then.
    bool checkMemory();

    static constexpr int kCheckIntervalMs = 3000;
    static constexpr double kBaseMemory = 25.0;
    static const QString kMaximumMemoryKey; // "MaximumMemory"
    static constexpr double kDefaultMaximumMemory = 200.0;
    static constexpr double kMinimumMaximumMemory = 50.0;
    static constexpr double kMaximumMaximumMemory = 10240.0;

    // The budget in MB; the settings page writes it from "MaximumMemory".
    double maximumMemory_ = kDefaultMaximumMemory;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit PlainTextEditWithFileManager(QObject* parent);

    QList<PlainTextEditWithFile*> views_;
    int checkTimerId_ = 0;
};
