#pragma once

#include <QApplication>

// The application object: an exception that escapes an event handler is
// logged as critical and ends the process at once.
class ZApplication : public QApplication
{
    Q_OBJECT
public:
    ZApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
