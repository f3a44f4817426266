#pragma once

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QString>
#include <QTest>

// Down, then Page Down, pressed on a scroll area at its top: each shows
// more of what lies below. Empty when they do, else what they did.
inline QString scrollDownByKeys(QAbstractScrollArea* area)
{
    QScrollBar* bar = area->verticalScrollBar();
    if (bar->maximum() <= 0 || bar->value() != 0)
        return QStringLiteral("nothing to scroll: at %1 of 0 to %2").arg(bar->value()).arg(bar->maximum());
    QTest::keyClick(area, Qt::Key_Down);
    const int stepped = bar->value();
    QTest::keyClick(area, Qt::Key_PageDown);
    if (stepped <= 0 || bar->value() <= stepped)
        return QStringLiteral("Down scrolled to %1, Page Down to %2").arg(stepped).arg(bar->value());
    return QString();
}
