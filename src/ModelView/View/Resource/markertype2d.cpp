/*
 * Supplies the marker names from one shared list; the lock lets several threads make the first
 * call.
 */
#include "ModelView/View/Resource/markertype2d.h"

#include <QMutex>
#include <QObject>

QStringList markerType2DNames()
{
    static QMutex mutex;
    static QStringList names;
    QMutexLocker locker(&mutex);
    if (names.isEmpty())
        names << QObject::tr("Circle") << QObject::tr("Triangle") << QObject::tr("Customize");
    return names;
}
