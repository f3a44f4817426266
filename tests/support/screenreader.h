#pragma once

// A screen reader of this very process, as one reads a program over the
// accessibility bus: a session bus of the test's own (with the bus of the
// accessibility services it starts), the toolkit's bridge switched on, and a
// reader on a thread of its own that walks the program's tree of accessible
// objects and asks each what a screen reader asks: name, description, role,
// states, relations, attributes, text, value, actions and extents, then its
// children by index after their count, as readers do. The count can be a
// moment old by the time an index is asked (the program changed the object
// meanwhile): the reader also asks for the child one past the last, which
// the program must tell it is none.
//
// The bridge is switched on as a desktop whose screen reader runs does, and
// the accessibility bus comes up after the program started (as a screen
// reader started later brings it): the toolkit then connects as the bus
// comes.
//
// ScreenReader::startSessionBus() goes before the application object
// (ZTEST_SCREENREADER_MAIN does that); it needs dbus-daemon and the
// accessibility bus launcher (packages dbus and at-spi2-core).

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class QAccessibleInterface;

class ScreenReader
{
public:
    // A session bus of the process's own, its address in the environment,
    // and the bridge on. Empty on success, else what failed.
    static QString startSessionBus();
    // Ends the bus started above (at the end of main).
    static void stopSessionBus();

    // What one walk read.
    struct Reading
    {
        int objects = 0;           // objects read
        QStringList texts;         // the names and texts they told, in the tree's order
        QString failure;           // empty unless the walk could not be made or
                                   // an object told a child past its last
    };

    // How much a walk asks: what a reader asks as it comes to an object,
    // or also every question a reader can ask where an offset or an index
    // lies at or past an end: the text before, at and after each offset by
    // each boundary (every offset, up to the first and last hundred of a
    // long text, and one past its end), and the cells, headers, rows and
    // columns of a table at its counts and at -1. These have to be
    // answered, however.
    enum class Asking { AsItReads, Everything };

    // Walks every showing object of this process's accessible tree once,
    // from a thread of its own, while the calling (GUI) thread answers the
    // bus. Returns when the walk ended; the event loop runs meanwhile.
    static Reading readAll(Asking asking = Asking::AsItReads);

    // A question a reader puts to one object: a method of one of the bus's
    // interfaces, e.g. ("org.a11y.atspi.Text", "GetTextAtOffset", {4, 1u}).
    struct Question
    {
        QString interface;
        QString method;
        QVariantList arguments;
    };
    // Its answer: the reply's values (an object told as its path, the null
    // path for none), or the error the program replied with.
    struct Answer
    {
        QVariantList values;
        QString error;
    };
    // The path of the null object: what is told where there is none.
    static const QString kNoObject;

    // The path the bridge tells an object by.
    static QString pathOf(QAccessibleInterface* object);
    // Puts the questions to the object at the path over the bus in turn,
    // from a thread of its own, while the calling (GUI) thread answers the
    // bus, and returns the answers in their order. A question the program
    // leaves unanswered for a minute (it hangs) ends the test process,
    // telling it.
    static QVector<Answer> ask(const QString& path, const QVector<Question>& questions);
    static QVector<Answer> ask(QAccessibleInterface* object, const QVector<Question>& questions)
    {
        return ask(pathOf(object), questions);
    }
};

// main() for a QtTest class read by a screen reader: the session bus before
// the test environment and the application object.
#define ZTEST_SCREENREADER_MAIN(TestObject)                                    \
    int main(int argc, char** argv)                                            \
    {                                                                          \
        const QString busFailure = ScreenReader::startSessionBus();            \
        if (!busFailure.isEmpty())                                             \
            qFatal("%s", qPrintable(busFailure));                              \
        int status = 0;                                                        \
        {                                                                      \
            TestEnvironment environment;                                       \
            QApplication app(argc, argv);                                      \
            app.setAttribute(Qt::AA_Use96Dpi, true);                           \
            TestEnvironment::applyProgramIdentity();                           \
            TestObject tc;                                                     \
            QTEST_SET_MAIN_SOURCE_PATH                                         \
            status = QTest::qExec(&tc, argc, argv);                            \
        }                                                                      \
        ScreenReader::stopSessionBus();                                        \
        return status;                                                         \
    }
