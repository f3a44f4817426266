#pragma once

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

// A click into a window embedded in a widget, as the window system takes
// one: the keyboard is asked for the window clicked, then the press and the
// release come in it. True once the window has had the keyboard, however
// briefly: the program may hand the keyboard on at once (to the widgets'
// window around it), so where it is after the click tells nothing. The X
// server passes over a request for the keyboard whose time is older than
// its last focus change, which a busy machine can bring about: the request
// is made again until the keyboard has come.
inline bool clickEmbeddedWindow(QWindow* embedded)
{
    bool reached = QGuiApplication::focusWindow() == embedded;
    const QMetaObject::Connection watch =
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [&reached, embedded](QWindow* focused) {
            if (focused == embedded)
                reached = true;
        });
    embedded->requestActivate();
    QTest::mouseClick(embedded, Qt::LeftButton, Qt::NoModifier, QPoint(embedded->width() / 2, embedded->height() / 2));
    for (int asked = 1; asked < 20 && !QTest::qWaitFor([&reached] { return reached; }, 1000); ++asked)
        embedded->requestActivate();
    QObject::disconnect(watch);
    return reached;
}
