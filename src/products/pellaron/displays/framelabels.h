#pragma once

#include "common/widgets/zlabel.h"
#include "device_link/protocol/protocolbase.h"
#include "products/pellaron/protocols/littleendian.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QString>

#include <type_traits>

class QWidget;

// The value displays of the UWB frame windows: labels and rows captioned
// with a quantity's name and unit, the setters that show wire fields in
// them, and the time line of a record.
namespace Pellaron {

class WidgetArray;
class WidgetVector3D;

// Width of a value field, in characters.
constexpr int kValueWidth = 12;

// A ZLabel captioned with the name and unit, value field 12 characters wide:
// localTime(ms), systemTime(ms), voltage(V), dis(m), or any other quantity.
ZLabel* generateNameLabel(const NameUnit& nameUnit, QWidget* parent);
ZLabel* generateLocalTimeLabel(QWidget* parent);
ZLabel* generateSystemTimeLabel(QWidget* parent);
ZLabel* generateVoltageLabel(QWidget* parent);
ZLabel* generateDisLabel(QWidget* parent);

// Rows of x, y and z titled pos(m), eop(m), vel(m/s), angle(deg), g(rad/s),
// a(m/s^2).
WidgetVector3D* generatePosWidget(QWidget* parent);
WidgetVector3D* generateEopWidget(QWidget* parent);
WidgetVector3D* generateVelWidget(QWidget* parent);
WidgetVector3D* generateAngleWidget(QWidget* parent);
WidgetVector3D* generateImuGyroWidget(QWidget* parent);
WidgetVector3D* generateImuAccWidget(QWidget* parent);
// dis(m): 8 values in rows of 4; q: 4 values in one row.
WidgetArray* generateDisArray(QWidget* parent);
WidgetArray* generateQuaternionArray(QWidget* parent);

// The value of a label: a float in 'g' format with 6 significant digits,
// an integer of any width in decimal.
void setLabelNumber(ZLabel* label, float value);
template <typename Int, typename std::enable_if<std::is_integral<Int>::value, int>::type = 0>
void setLabelNumber(ZLabel* label, Int value)
{
    label->setText(QString::number(value));
}
// Empties the value of a label, its caption stays.
void clearLabel(ZLabel* label);

// Wire fields shown in a row; each division is done in float.
// Three signed 24-bit values (9 bytes) / 1000: mm shown in m.
void setPosition(WidgetVector3D* widget, const LeInt24* xyz);
// Three unsigned bytes / 100: cm shown in m.
void setEop(WidgetVector3D* widget, const quint8* xyz);
// Three signed 24-bit values / 10000: 0.1 mm/s shown in m/s.
void setVelocity(WidgetVector3D* widget, const LeInt24* xyz);
// Three signed 16-bit values / 100: 0.01 deg shown in deg.
void setAngle(WidgetVector3D* widget, const LeInt16* xyz);
// Three floats as they are.
void setFloatVector(WidgetVector3D* widget, const LeFloat32* xyz);
// Entry i = value i / 100 (cm shown in m), for the entries the array has.
void setDistances(WidgetArray* array, const LeUInt16 (&values)[8]);
// Entry i = value i, for the entries the array has.
void setQuaternion(WidgetArray* array, const LeFloat32 (&values)[4]);
// Empties every entry.
void clearArray(WidgetArray* array);

// ms after midnight as "HH:mm:ss.zzz" (24-hour clock); a time of a day or
// more is a duration with the days in front: "1d 01:02:03.004". The
// separator before the milliseconds is msSeparator.
QString timeOfDayText(qint64 ms, QChar msSeparator = QLatin1Char('.'));
// The same, appended to text.
void appendTimeOfDay(QString& text, qint64 ms, QChar msSeparator);
// The two captions of a time line in the user's language ("system: " and
// "pc: " in English); a refresh pass takes them once for all its records.
struct TimeLineWords
{
    QString system;
    QString pc;
};
TimeLineWords timeLineWords();
// The time line of a record: "system: <system time>, pc: <local time>",
// the system part left out when the system time is 0.
QString timeLine(quint32 systemTime, qint32 localTime, const TimeLineWords& words);
QString timeLine(quint32 systemTime, qint32 localTime);
// The protocol name of a decoder singleton; the name of its output protocol
// while there is no decoder.
inline QString protocolNameOf(const ProtocolBase* decoder, ProtocolType type)
{
    return decoder ? decoder->name() : kFullProtocolNames.value(type);
}

// Appends the bytes as lower-case hexadecimal pairs separated by one blank.
void appendHex(QString& text, const QByteArray& bytes);
// Appends the raw pane's text of one frame: "[<title>]", a line break and
// the bytes in hex; a frame after another in the same text is set apart by
// a new line ("\n") before it. The text ends without one, so that a text
// view's appendPlainText, which makes a new paragraph of its own, leaves no
// empty line between the texts of two passes: every frame stands directly
// under the one before. The break inside a frame is a line separator
// (U+2028), so that a frame is one paragraph of the text view: the view
// shows and saves "\n" for it and takes the text in half the time.
void appendRawRecord(QString& text, const QString& title, const QByteArray& bytes);

} // namespace Pellaron
