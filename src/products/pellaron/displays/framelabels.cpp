/*
 * Builds captioned labels and rows for frame quantities, scales raw wire fields into the units
 * their captions name, and composes time lines and raw hex records. The generate functions take
 * their captions from composeName and the setters later fill the widgets, so the divisor in a
 * setter has to agree with the unit in the matching caption. appendTimeOfDay, appendHex and
 * appendRawRecord extend the caller's string, so one buffer can gather many records.
 */
#include "products/pellaron/displays/framelabels.h"

#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/widgetvector3d.h"

#include <QCoreApplication>
#include <QLabel>

namespace Pellaron {

ZLabel* generateNameLabel(const NameUnit& nameUnit, QWidget* parent)
{
    return new ZLabel(composeName(nameUnit, QString()), parent, kValueWidth);
}

ZLabel* generateLocalTimeLabel(QWidget* parent)
{
    return generateNameLabel(Name::localTime, parent);
}

ZLabel* generateSystemTimeLabel(QWidget* parent)
{
    return generateNameLabel(Name::systemTime, parent);
}

ZLabel* generateVoltageLabel(QWidget* parent)
{
    return generateNameLabel(Name::voltage, parent);
}

ZLabel* generateDisLabel(QWidget* parent)
{
    return generateNameLabel(Name::dis, parent);
}

namespace {
WidgetVector3D* vectorRow(const NameUnit& nameUnit, QWidget* parent)
{
    return new WidgetVector3D(composeName(nameUnit, QString()), parent);
}
} // namespace

WidgetVector3D* generatePosWidget(QWidget* parent)
{
    return vectorRow(Name::pos, parent);
}

WidgetVector3D* generateEopWidget(QWidget* parent)
{
    return vectorRow(Name::eop, parent);
}

WidgetVector3D* generateVelWidget(QWidget* parent)
{
    return vectorRow(Name::vel, parent);
}

WidgetVector3D* generateAngleWidget(QWidget* parent)
{
    return vectorRow(Name::angle, parent);
}

WidgetVector3D* generateImuGyroWidget(QWidget* parent)
{
    return vectorRow(Name::imuGyro, parent);
}

WidgetVector3D* generateImuAccWidget(QWidget* parent)
{
    return vectorRow(Name::imuAcc, parent);
}

// The 8 matches the array length that setDistances reads; the final 4 is the row length, which
// gives two rows.
WidgetArray* generateDisArray(QWidget* parent)
{
    return new WidgetArray(composeName(Name::dis, QString()), 8, parent, 4);
}

WidgetArray* generateQuaternionArray(QWidget* parent)
{
    return new WidgetArray(composeName(Name::quaternion, QString()), 4, parent, 4);
}

// Six significant digits hide the noise of widening a float: 3.3f is about 3.29999995 as a double
// and shows as "3.3".
void setLabelNumber(ZLabel* label, float value)
{
    label->setText(QString::number(double(value), 'g', 6));
}

void clearLabel(ZLabel* label)
{
    label->valueLabel()->clear();
}

// xyz has to point at three consecutive fields. Converting to float before dividing keeps the
// fraction: 1500 shows as 1.5, where integer division would give 1.
void setPosition(WidgetVector3D* widget, const LeInt24* xyz)
{
    widget->setValues(float(xyz[0].value()) / 1000.0f, float(xyz[1].value()) / 1000.0f,
                      float(xyz[2].value()) / 1000.0f);
}

void setEop(WidgetVector3D* widget, const quint8* xyz)
{
    widget->setValues(float(xyz[0]) / 100.0f, float(xyz[1]) / 100.0f, float(xyz[2]) / 100.0f);
}

void setVelocity(WidgetVector3D* widget, const LeInt24* xyz)
{
    widget->setValues(float(xyz[0].value()) / 10000.0f, float(xyz[1].value()) / 10000.0f,
                      float(xyz[2].value()) / 10000.0f);
}

void setAngle(WidgetVector3D* widget, const LeInt16* xyz)
{
    widget->setValues(float(xyz[0].value()) / 100.0f, float(xyz[1].value()) / 100.0f,
                      float(xyz[2].value()) / 100.0f);
}

void setFloatVector(WidgetVector3D* widget, const LeFloat32* xyz)
{
    widget->setValues(xyz[0].value(), xyz[1].value(), xyz[2].value());
}

// The loop ends at the shorter of the widget and the wire array, so neither is indexed past its
// end.
void setDistances(WidgetArray* array, const LeUInt16 (&values)[8])
{
    for (int i = 0; i < array->count() && i < 8; ++i)
        array->setValue(i, float(values[i].value()) / 100.0f);
}

void setQuaternion(WidgetArray* array, const LeFloat32 (&values)[4])
{
    for (int i = 0; i < array->count() && i < 4; ++i)
        array->setValue(i, values[i].value());
}

void clearArray(WidgetArray* array)
{
    array->clear();
}

// Splits off whole days first and takes the clock fields from the remainder: 90123004 leaves
// 3723004 after one day and appends "1d 01:02:03.004".
void appendTimeOfDay(QString& text, qint64 ms, QChar msSeparator)
{
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    // The sign is written once and the rest works on the magnitude, since / and % on a negative
    // value would give negative digits: -1500 appends "-00:00:01.500".
    if (ms < 0) {
        text += QLatin1Char('-');
        ms = -ms;
    }
    const qint64 days = ms / kDayMs;
    ms %= kDayMs;
    if (days > 0) {
        text += QString::number(days);
        text += QStringLiteral("d ");
    }
    const int hours = int(ms / 3600000);
    const int minutes = int(ms / 60000 % 60);
    const int seconds = int(ms / 1000 % 60);
    const int millis = int(ms % 1000);
    // The day remainder keeps hours at 23 or less, so two digits are enough for each clock field
    // and three for the milliseconds.
    const QChar digits[12] = {
        QLatin1Char(char('0' + hours / 10)),   QLatin1Char(char('0' + hours % 10)),   QLatin1Char(':'),
        QLatin1Char(char('0' + minutes / 10)), QLatin1Char(char('0' + minutes % 10)), QLatin1Char(':'),
        QLatin1Char(char('0' + seconds / 10)), QLatin1Char(char('0' + seconds % 10)), msSeparator,
        QLatin1Char(char('0' + millis / 100)), QLatin1Char(char('0' + millis / 10 % 10)),
        QLatin1Char(char('0' + millis % 10)),
    };
    text.append(digits, 12);
}

QString timeOfDayText(qint64 ms, QChar msSeparator)
{
    QString text;
    appendTimeOfDay(text, ms, msSeparator);
    return text;
}

TimeLineWords timeLineWords()
{
    return TimeLineWords{QCoreApplication::translate("Pellaron::TimeLine", "system: "),
                         QCoreApplication::translate("Pellaron::TimeLine", "pc: ")};
}

QString timeLine(quint32 systemTime, qint32 localTime, const TimeLineWords& words)
{
    QString line;
    line.reserve(40);
    if (systemTime != 0) {
        line += words.system;
        appendTimeOfDay(line, systemTime, QLatin1Char('.'));
        line += QStringLiteral(", ");
    }
    line += words.pc;
    appendTimeOfDay(line, localTime, QLatin1Char('.'));
    return line;
}

QString timeLine(quint32 systemTime, qint32 localTime)
{
    return timeLine(systemTime, localTime, timeLineWords());
}

void appendHex(QString& text, const QByteArray& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    const int size = bytes.size();
    // Without this return the resize below would cut one character off text, as 0 * 3 - 1 is -1.
    if (size == 0)
        return;
    const int start = text.size();
    // Three bytes need 8 characters: two digits each and a blank between neighbours. The write
    // pointer is taken after the resize, which may move the buffer.
    text.resize(start + size * 3 - 1);
    QChar* out = text.data() + start;
    const char* in = bytes.constData();
    for (int i = 0; i < size; ++i) {
        if (i > 0)
            *out++ = QLatin1Char(' ');
        // Plain char may be signed; as quint8, 0xF0 >> 4 gives index 15 instead of a negative one.
        const quint8 byte = quint8(in[i]);
        *out++ = QLatin1Char(kDigits[byte >> 4]);
        *out++ = QLatin1Char(kDigits[byte & 0x0F]);
    }
}

// Empty bytes still leave the title and the line separator in the text.
void appendRawRecord(QString& text, const QString& title, const QByteArray& bytes)
{
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += QLatin1Char('[');
    text += title;
    text += QLatin1Char(']');
    text += QChar(QChar::LineSeparator);
    appendHex(text, bytes);
}

} // namespace Pellaron
