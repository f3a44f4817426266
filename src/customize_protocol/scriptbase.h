#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/ratelimitedlog.h"

#include <QGroupBox>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QJSEngine;

namespace CustomizeProtocol {
class ScriptWatchdog;
}

// One script item of a protocol's "scripts": a JavaScript function called
// once per decoded frame with numbers (named values of the frame, numbers
// the user types for the script, global properties of the protocol), whose
// results the kind publishes. This, the plain kind, publishes nothing: the
// function runs for its side effects (console output).
//
// The function is bound on the GUI thread while the engine is still there;
// from then on it is called on the frame-processing thread, where the engine
// lives. Every call runs within the engine's time budget: a call that
// overruns it is stopped, and a script stopped on kCutOffsToSwitchOff frames
// in a row is switched off. A call that fails or is stopped publishes
// nothing for that frame; both are logged at most once a second.
class ScriptBase : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCutOffsToSwitchOff = 3;

    // Binds the item's "function" (a function exported by one of the
    // modules, or JavaScript that evaluates to a function in parentheses)
    // and reads "name", "args" and "outputs". Throws the JSON library's
    // errors for a missing or mistyped key and ParseException for a
    // function that does not evaluate or is no function.
    ScriptBase(QJSEngine* engine, const QList<QJSValue>& modules, const CustomizeProtocol::Json& item,
               QObject* parent);
    ~ScriptBase() override;

    // Runs the script for one frame (frame-processing thread). Never
    // throws.
    void updateResource(const QHash<QString, QVariant>& values, const QHash<QString, QVariant>& globalProperties);
    // Publishes one result: one value per output name, in order.
    virtual void handleVariant(const QList<QVariant>& values);

    QString name() const { return name_; }
    QStringList outputNames() const { return outputNames_; }
    QString belong() const { return belong_; }
    // The script's box (null once its pane is gone).
    QGroupBox* widget() const { return widget_; }
    // Whether the script was switched off for overrunning its budget.
    bool isSwitchedOff() const { return switchedOff_; }

signals:
    // The script was stopped, switched off or failed: the text (its name,
    // when and why) goes to the script's box. Emitted on the
    // frame-processing thread, at most as often as the log tells it.
    void stateChanged(const QString& text);

protected:
    // "<name> failed at <time>: <error>", for the script's box.
    QString failedText(const QString& error) const;
    // The time of day a report on the box names.
    static QString clockText();
    // The name of the protocol the script belongs to, for log lines.
    QString protocolName() const;

    QJSEngine* engine_;
    QString name_;
    QString belong_;
    QStringList frameDataNames_;
    QMutex mutex_;               // guards userInputs_
    QList<QVariant> userInputs_; // one per "from_user_input" label
    QStringList globalPropertyNames_;
    QStringList outputNames_;
    QJSValue function_;
    QPointer<QGroupBox> widget_;

private:
    // The user typed a number for the script (GUI thread).
    void handleUserInput(int row, const QString& text);
    // The number of that name, 0 and a warning (once per name) when the
    // values lack it.
    double argument(const QHash<QString, QVariant>& values, const QString& name);

    CustomizeProtocol::ScriptWatchdog* watchdog_ = nullptr;
    // The function as it is called: through a guard that makes whatever it
    // throws an error.
    QJSValue call_;
    // Frame-processing thread.
    QSet<QString> missingWarned_;
    CustomizeProtocol::RateLimitedLog failedLog_;
    int cutOffsInARow_ = 0;
    bool switchedOff_ = false;
};

// Returns when value is no error; otherwise throws ParseException
// "evaluate javascript failed, check the format in file: %1,line: %2",
// the error's file name and line number, then a line break and the error's
// text.
void checkJSError(const QJSValue& value);

namespace CustomizeProtocol {

// A list of texts of the scripts' section: an array of texts, a single text
// (one entry) or null (none). Anything else throws the JSON library's type
// error.
QStringList textListOf(const Json& value);

} // namespace CustomizeProtocol
