#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTest>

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
