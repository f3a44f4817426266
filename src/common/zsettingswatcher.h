#pragma once

#include <QObject>
#include <QSettings>

// Watches that the settings file takes what the program writes to it. The
// program's settings objects all share the file; when it cannot be written
// (a read-only folder, a full disk) their changes stay in memory, in use but
// lost at the end of the run, and nothing says so. The watcher writes them
// again every kCheckIntervalMs, which saves them as soon as the file can be
// written, and tells once, in a warning box and in the log, that it cannot.
// GUI thread only.
class ZSettingsWatcher : public QObject
{
    Q_OBJECT
public:
    static ZSettingsWatcher* me;

    // Makes the watcher on the first call; later calls return it.
    static ZSettingsWatcher* createInstance(QObject* parent = nullptr);
    ~ZSettingsWatcher() override;

    // Writes the settings held in memory now; false when the file did not
    // take them (told once until it takes them again).
    bool check();
    bool hasTold() const { return told_; }

    static constexpr int kCheckIntervalMs = 2000;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit ZSettingsWatcher(QObject* parent);

    // Holds the shared file, so that the changes of settings objects that
    // are gone stay until they are written.
    QSettings settings_;
    int timerId_ = 0;
    bool told_ = false;
};
