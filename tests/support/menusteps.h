#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>

// The rows of a walk round a menu by one key: the key ("key") and the stop
// it goes to from each ("step": 1 on, -1 back).
inline void addMenuStepRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("step");
    QTest::newRow("Down") << int(Qt::Key_Down) << 1;
    QTest::newRow("Up") << int(Qt::Key_Up) << -1;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 1;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << -1;
}

// The rows of keys pressed on a box a menu walk passes, none of which may
// change it: the key ("key") with its modifiers ("modifiers"). A combo box
// would choose by Home, End, the page keys and letters, a spin box step by
// Ctrl with an arrow, Space and Alt+Down would open a combo box's list.
inline void addPassedBoxKeyRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier);
    QTest::newRow("End") << int(Qt::Key_End) << int(Qt::NoModifier);
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << int(Qt::NoModifier);
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << int(Qt::NoModifier);
    QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier);
    QTest::newRow("C") << int(Qt::Key_C) << int(Qt::NoModifier);
    QTest::newRow("Z") << int(Qt::Key_Z) << int(Qt::NoModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier);
}

// The presses of a walk round a menu that did not go one stop on (step 1)
// or back (step -1), round from the last stop to the first: walked holds
// where the walk was after each press, stops the menu's stops in order.
// One line for each wrong press, naming the stops by name().
inline QStringList wrongMenuSteps(const QList<QObject*>& walked, const QList<QObject*>& stops, int step,
                                  const std::function<QString(QObject*)>& name)
{
    QStringList wrong;
    for (int i = 1; i < walked.size(); ++i) {
        const int from = stops.indexOf(walked.at(i - 1));
        const int to = stops.indexOf(walked.at(i));
        if (from < 0 || to != (from + step + stops.size()) % stops.size())
            wrong << QStringLiteral("press %1: %2 after %3").arg(i).arg(name(walked.at(i)), name(walked.at(i - 1)));
    }
    return wrong;
}

// The widgets the focus went to, as a screen reader hears of them: a press
// of a walk that gives it to a box on the way to another has it read that
// box out of turn.
class FocusTrail : public QObject
{
public:
    FocusTrail()
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now)
                went_ << now;
        });
    }

    // The widgets the focus went to since the last call, but the one it
    // rests on.
    QList<QWidget*> passedSinceLastLook()
    {
        QList<QWidget*> passed;
        for (const QPointer<QWidget>& widget : qAsConst(went_)) {
            if (widget && widget != QApplication::focusWidget())
                passed << widget;
        }
        went_.clear();
        return passed;
    }

private:
    QList<QPointer<QWidget>> went_;
};
