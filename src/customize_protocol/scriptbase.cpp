/*
 * Turns one script item into a callable JavaScript function, runs it frame by frame and hands its
 * results to the virtual handleVariant. The constructor finds or evaluates the function, builds
 * the box with the input fields and wraps the function in a guard; updateResource gathers the
 * arguments, calls the guard under the watchdog and sorts the outcome into stopped, failed or
 * good. The typed numbers in userInputs_ are shared between the GUI thread and the
 * frame-processing thread, so both sides take mutex_. Reports travel back to the box through
 * stateChanged, over a queued connection.
 */
#include "customize_protocol/scriptbase.h"

#include "common/widgets/zwraplabel.h"
#include "common/zlog.h"
#include "customize_protocol/parseexception.h"
#include "customize_protocol/scriptlimits.h"
#include "customize_protocol/scriptwatchdog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QJSEngine>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QTime>

#include <memory>

using CustomizeProtocol::Json;
using CustomizeProtocol::ParseException;
using CustomizeProtocol::ScriptWatchdog;

namespace {

// A function of that many parameters that calls f with them and turns
// whatever f throws into an Error (a thrown text or number, too, must not
// pass for a result).
QString guardSource(int parameters)
{
    // For two parameters the list is "a0,a1" and the text wraps function (a0,a1) around f(a0,a1);
    // for none the list is empty and both pairs of parentheses stay empty. One arg(list) fills
    // both places, as they carry the same marker.
    QStringList names;
    for (int i = 0; i < parameters; ++i)
        names << QStringLiteral("a%1").arg(i);
    const QString list = names.join(QLatin1Char(','));
    return QStringLiteral("(function (f) { return function (%1) { try { return f(%1); } catch (e) { "
                          "throw e instanceof Error ? e : new Error(\"uncaught exception: \" + String(e)); } }; })")
        .arg(list);
}

// The error's text and, when the engine knows them, its file and line.
QString errorText(const QJSValue& error)
{
    QString text = error.toString();
    const QString file = error.property(QStringLiteral("fileName")).toString();
    const int line = error.property(QStringLiteral("lineNumber")).toInt();
    if (line > 0) {
        text += QStringLiteral(" (%1line %2)")
                    .arg(file.isEmpty() || file == QLatin1String("undefined") ? QString() : file + QStringLiteral(", "))
                    .arg(line);
    }
    return text;
}

} // namespace

namespace CustomizeProtocol {

QStringList textListOf(const Json& value)
{
    QStringList texts;
    if (value.is_null())
        return texts;
    if (value.is_string()) {
        texts << QString::fromStdString(value.get<std::string>());
        return texts;
    }
    for (const std::string& text : value.get<std::vector<std::string>>())
        texts << QString::fromStdString(text);
    return texts;
}

} // namespace CustomizeProtocol

void checkJSError(const QJSValue& value)
{
    if (!value.isError())
        return;
    throw ParseException(QStringLiteral("evaluate javascript failed, check the format in file: %1,line: %2")
                             .arg(value.property(QStringLiteral("fileName")).toString())
                             .arg(value.property(QStringLiteral("lineNumber")).toInt()) +
                         QLatin1Char('\n') + value.toString());
}

// Reads the item in an order where anything may throw: the function first, then the box and its
// fields, then the guard. The counts of names and inputs must be final before the guard is made,
// because its parameter list is built from them.
ScriptBase::ScriptBase(QJSEngine* engine, const QList<QJSValue>& modules, const Json& item, QObject* parent)
    : QObject(parent)
    , engine_(engine)
    , watchdog_(ScriptWatchdog::of(engine))
{
    name_ = QString::fromStdString(item.at("name").get<std::string>());
    // Read from a property of the engine, so the protocol's name has to be set there before
    // scripts are made. protocolName() cuts the same suffix off again.
    belong_ = engine_->property("protocolName").toString() + QStringLiteral("_script");

    const QString function = QString::fromStdString(item.at("function").get<std::string>());
    bool fromModule = false;
    // The first module in list order that has the name wins, and the text is then not evaluated as
    // source. An export that is no function still ends the search and is refused by the isCallable
    // check below.
    for (const QJSValue& module : modules) {
        if (module.hasProperty(function)) {
            function_ = module.property(function);
            fromModule = true;
            break;
        }
    }
    // Evaluating the text runs JavaScript, so it too goes through the watchdog when the engine has
    // one; otherwise it is called directly, with no time limit.
    const auto evaluate = [this](const QString& program) {
        const auto work = [this, &program] { return engine_->evaluate(program, QString(), 1); };
        return watchdog_ ? watchdog_->runOrThrow(work, QStringLiteral("the function of script ") + name_) : work();
    };
    if (!fromModule) {
        // Measured in UTF-8 bytes, and before the engine gets to read the text.
        const QString tooLarge = CustomizeProtocol::sourceTooLarge(QStringLiteral("the function of script ") + name_,
                                                                   function.toUtf8().size());
        if (!tooLarge.isEmpty())
            throw ParseException(tooLarge);
        // The parentheses make "function (a) { ... }" an expression with a value. Without them it
        // would be read as a declaration, which needs a name, and fail to parse.
        function_ = evaluate(QStringLiteral("(%1)").arg(function));
        checkJSError(function_);
    }
    if (!function_.isCallable())
        throw ParseException(item, QStringLiteral("function %1 is not a function").arg(function));

    // Owned here until the script is whole; its pane takes it then.
    std::unique_ptr<QGroupBox> box(new QGroupBox(name_));
    auto* form = new QFormLayout(box.get());
    const auto args = item.find("args");
    if (args != item.end() && args->is_object()) {
        if (args->contains("from_frame_data"))
            frameDataNames_ = CustomizeProtocol::textListOf(args->at("from_frame_data"));
        if (args->contains("from_user_input")) {
            const QStringList labels = CustomizeProtocol::textListOf(args->at("from_user_input"));
            // The row number ties a field to its slot in userInputs_: both grow together, and the
            // connection keeps its own copy of row. A slot starts at 0, so the script gets 0 until
            // the user finishes editing the field.
            for (int row = 0; row < labels.size(); ++row) {
                auto* edit = new QLineEdit(box.get());
                form->addRow(labels.at(row), edit);
                userInputs_.append(0);
                connect(edit, &QLineEdit::editingFinished, this,
                        [this, row, edit] { handleUserInput(row, edit->text()); });
            }
        }
        if (args->contains("from_global_properties"))
            globalPropertyNames_ = CustomizeProtocol::textListOf(args->at("from_global_properties"));
    }
    // Why the script was stopped or failed, on its own box; hidden while it
    // runs well.
    auto* state = new ZWrapLabel(box.get());
    state->setObjectName(QStringLiteral("scriptState"));
    state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    state->hide();
    form->addRow(state);
    // Queued because the signal comes from the frame-processing thread while a label may be
    // touched only on the GUI thread. With the label as context, the connection ends when the
    // label is destroyed, so the captured pointer is not used after that.
    connect(
        this, &ScriptBase::stateChanged, state,
        [state](const QString& text) {
            state->setText(text);
            state->setVisible(!text.isEmpty());
        },
        Qt::QueuedConnection);
    if (item.contains("outputs"))
        outputNames_ = CustomizeProtocol::textListOf(item.at("outputs"));

    // Called through a guard that makes every throw an error.
    const int parameters = frameDataNames_.size() + userInputs_.size() + globalPropertyNames_.size();
    // Two frame names, one input and one global property make four parameters, a0 to a3.
    // updateResource has to pass as many arguments, since the guard forwards no more than its own
    // parameters.
    QJSValue guard = evaluate(guardSource(parameters));
    checkJSError(guard);
    // Calling the outer function with function_ gives back the inner one, which is kept. The
    // script's own function does not run yet, so no time limit is needed here.
    call_ = guard.call(QJSValueList{function_});
    checkJSError(call_);
    // Last step on purpose: a throw anywhere above deletes the box and its fields through the
    // unique_ptr.
    widget_ = box.release();
}

// widget_ is a QPointer and turns null when a pane deletes the box, so the box is not deleted a
// second time here.
ScriptBase::~ScriptBase()
{
    // A box that no pane took is the script's own.
    if (widget_ && !widget_->parent())
        delete widget_;
}

QString ScriptBase::failedText(const QString& error) const
{
    return tr("%1 failed at %2: %3").arg(name_, clockText(), error);
}

QString ScriptBase::clockText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

QString ScriptBase::protocolName() const
{
    // sizeof counts the closing null character, so 8 - 1 = 7 characters are cut: "demo_script"
    // gives "demo".
    return belong_.chopped(int(sizeof "_script") - 1);
}

void ScriptBase::handleUserInput(int row, const QString& text)
{
    // Text that is no number converts to 0. The conversion happens before the lock, which then
    // covers the store alone.
    const double number = text.toDouble();
    QMutexLocker locker(&mutex_);
    if (row >= 0 && row < userInputs_.size())
        userInputs_[row] = number;
}

double ScriptBase::argument(const QHash<QString, QVariant>& values, const QString& name)
{
    const auto found = values.constFind(name);
    if (found != values.constEnd())
        return found->toDouble();
    // An empty name passes 0 without a warning. Other missing names are remembered, so a value
    // absent from every frame does not fill the log.
    if (!name.isEmpty() && !missingWarned_.contains(name)) {
        missingWarned_.insert(name);
        zWarning() << "variant" << name << "could not be found";
    }
    return 0;
}

// Leaves early without publishing when the script is switched off, was stopped, failed or names no
// outputs; otherwise the results go to handleVariant on this same thread.
void ScriptBase::updateResource(const QHash<QString, QVariant>& values,
                                const QHash<QString, QVariant>& globalProperties)
{
    if (switchedOff_)
        return;
    try {
        // The order is fixed: frame values, typed numbers, global properties. The script's
        // parameters are matched by position alone, so changing the order would swap its inputs
        // silently.
        QJSValueList arguments;
        arguments.reserve(frameDataNames_.size() + userInputs_.size() + globalPropertyNames_.size());
        for (const QString& name : qAsConst(frameDataNames_))
            arguments.append(QJSValue(argument(values, name)));
        {
            // Held just while the numbers are copied, so that typing in the GUI does not wait for
            // a running script.
            QMutexLocker locker(&mutex_);
            for (const QVariant& input : qAsConst(userInputs_))
                arguments.append(QJSValue(input.toDouble()));
        }
        for (const QString& name : qAsConst(globalPropertyNames_))
            arguments.append(QJSValue(argument(globalProperties, name)));

        // Without a watchdog this stays false, so such a script is never counted as stopped and
        // never switched off.
        bool cutOff = false;
        const auto work = [this, &arguments] { return call_.call(arguments); };
        const QJSValue result = watchdog_ ? watchdog_->run(work, &cutOff) : work();
        int heldBack = 0;
        if (cutOff) {
            // With a limit of 3, the first and second stop in a row each drop one frame; the third
            // sets switchedOff_, and later calls return at the top. That report skips the rate
            // limit because it can happen once per script.
            if (++cutOffsInARow_ >= kCutOffsToSwitchOff) {
                switchedOff_ = true;
                zWarning().noquote() << QStringLiteral("%1: script %2 is switched off, it ran longer than %3 ms on %4 "
                                                       "frames in a row")
                                            .arg(protocolName(), name_)
                                            .arg(watchdog_->budgetMs())
                                            .arg(kCutOffsToSwitchOff);
                emit stateChanged(tr("%1 was switched off at %2: it ran longer than %3 ms on %4 frames in a row.")
                                      .arg(name_, clockText())
                                      .arg(watchdog_->budgetMs())
                                      .arg(kCutOffsToSwitchOff));
            } else {
                if (failedLog_.take(&heldBack))
                    zWarning().noquote() << QStringLiteral("%1: script %2 ran longer than %3 ms and was stopped, its "
                                                           "results of this frame are dropped (%4 more reports held "
                                                           "back)")
                                                .arg(protocolName(), name_)
                                                .arg(watchdog_->budgetMs())
                                                .arg(heldBack);
                // The box always names the latest stop: a stop takes the
                // whole budget, so these come a few a second at most.
                emit stateChanged(tr("%1 was stopped at %2: it ran longer than %3 ms; the results of that frame "
                                     "were dropped.")
                                      .arg(name_, clockText())
                                      .arg(watchdog_->budgetMs()));
            }
            return;
        }
        // Reset before the error check: a call that failed still ended within its time, so it
        // breaks the row of stops.
        cutOffsInARow_ = 0;
        // The guard has turned every throw into an Error, so this one test covers thrown texts and
        // numbers too. A function that returns an Error object is treated as failed as well.
        if (result.isError()) {
            if (failedLog_.take(&heldBack)) {
                zWarning().noquote() << QStringLiteral("%1: script %2 failed, %3; its results of this frame are "
                                                       "dropped (%4 more reports held back)")
                                            .arg(protocolName(), name_, errorText(result))
                                            .arg(heldBack);
                emit stateChanged(failedText(errorText(result)));
            }
            return;
        }
        // Comes after the failure check, so a script without outputs still has its errors
        // reported.
        if (outputNames_.isEmpty())
            return;
        // Several outputs expect an array, one entry per name; a plain number converts to an empty
        // list here. A single output takes the whole result as its value, so a script returning 7
        // yields a list holding 7.
        if (outputNames_.size() > 1)
            handleVariant(result.toVariant().toList());
        else
            handleVariant(QList<QVariant>{result.toVariant()});
    } catch (const std::exception& e) {
        // Also reached by exceptions out of handleVariant, since publishing runs inside the same
        // try block. It shares failedLog_ with the other failures, so together they keep to one
        // rate.
        int heldBack = 0;
        if (failedLog_.take(&heldBack)) {
            zWarning().noquote() << QStringLiteral("%1: script %2 failed, %3 (%4 more reports held back)")
                                        .arg(protocolName(), name_, QString::fromUtf8(e.what()))
                                        .arg(heldBack);
            emit stateChanged(failedText(QString::fromUtf8(e.what())));
        }
    }
}

// Still called for a plain script that names outputs; its values are dropped here.
void ScriptBase::handleVariant(const QList<QVariant>& values)
{
    Q_UNUSED(values)
}
