#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns the Unix signals asking the program to end (SIGTERM, SIGINT, SIGHUP)
// into a Qt signal of the GUI thread. The handler itself only writes the
// signal's number into a socket pair (the one thing a handler may safely
// do); a socket notifier reads it in the event loop and emits received().
//
// The handlers stay installed until the process ends, also after the watcher
// is gone: a signal that comes while the program is already closing is read
// by nobody and changes nothing, instead of ending the process in the middle
// of writing its files.
class ZUnixSignalWatcher : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers of the signals asking the program to end.
    explicit ZUnixSignalWatcher(QObject* parent = nullptr);
    ~ZUnixSignalWatcher() override;

    // False when the handlers could not be installed (the signals then keep
    // their default action).
    bool isWatching() const { return notifier_ != nullptr; }
    // The first signal seen so far, 0 for none.
    int firstSignal() const { return firstSignal_; }

    static QList<int> watchedSignals();
    // "SIGTERM", "SIGINT", "SIGHUP" or the number.
    static QString signalName(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readSignals();

    QSocketNotifier* notifier_ = nullptr;
    int firstSignal_ = 0;
};
