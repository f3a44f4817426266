// The computer's time of day that the UWB decoders stamp their records with:
// local time from the very first call on, in a zone far from UTC.
#include "products/pellaron/protocols/uwbframe.h"
#include "testenvironment.h"

#include <QTime>
#include <QtTest>

#include <ctime>

class TestLocalTimeOfDay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Nothing in this process has asked for the time of day yet.
        qputenv("TZ", "UTC-08:00");
        tzset();
    }

    void firstAndLaterValuesAreLocalTime()
    {
        for (int call = 0; call < 3; ++call) {
            const int before = QTime::currentTime().msecsSinceStartOfDay();
            const qint32 value = Pellaron::localTimeOfDay();
            const int after = QTime::currentTime().msecsSinceStartOfDay();
            if (after < before) // midnight passed between the readings
                continue;
            QVERIFY2(value >= before && value <= after,
                     qPrintable(QStringLiteral("call %1: %2 not within %3..%4").arg(call).arg(value).arg(before).arg(after)));
        }
    }
};

ZTEST_GUILESS_MAIN(TestLocalTimeOfDay)
#include "tst_localtimeofday.moc"
