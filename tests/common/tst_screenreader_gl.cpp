// Questions a screen reader asks of the program's fields and lists over the
// accessibility bus: the word and the sentence at, before and after every
// offset of a line edit and a spin box, in English and in Chinese (as a
// reader asks as the caret reaches the end of a field), and the cells,
// headers, rows and columns past the end of a list, a table and a tree view,
// also of rows told before they went away (as a reader asks of a port gone
// from the port box). Every question is answered, with nothing where there
// is nothing, and the program goes on.
#include "common/widgets/zkeyboardaccess.h"
#include "screenreader.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kTable = QStringLiteral("org.a11y.atspi.Table");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// The boundaries a reader asks by (AT-SPI's numbers).
enum Boundary : uint { Char = 0, WordStart, WordEnd, SentenceStart, SentenceEnd, LineStart, LineEnd };
const QStringList kDirections{QStringLiteral("GetTextBeforeOffset"), QStringLiteral("GetTextAtOffset"),
                              QStringLiteral("GetTextAfterOffset")};

struct Told
{
    QString text;
    int start = -1;
    int end = -1;
};

Told toldBy(const ScreenReader::Answer& answer)
{
    return {answer.values.value(0).toString(), answer.values.value(1, -2).toInt(), answer.values.value(2, -2).toInt()};
}

QString describe(const Told& told)
{
    return QStringLiteral("\"%1\" [%2, %3)").arg(told.text).arg(told.start).arg(told.end);
}

// The piece holding the character at the offset (the last one at the end
// of the text), or the one step pieces after it; nothing where there is
// none.
Told pieceOf(const QStringList& pieces, int offset, int step)
{
    int at = -1;
    int start = 0;
    QVector<int> starts;
    for (int i = 0; i < pieces.size(); ++i) {
        starts << start;
        if (offset >= start)
            at = i;
        start += pieces.at(i).size();
    }
    if (offset > start || pieces.isEmpty())
        return {};
    const int wanted = at + step;
    if (wanted < 0 || wanted >= pieces.size())
        return {};
    return {pieces.at(wanted), starts.at(wanted), starts.at(wanted) + int(pieces.at(wanted).size())};
}

// A field showing the text: a line edit, one for a password, or a spin box
// whose number is the end of the text and whose prefix the rest.
QWidget* fieldShowing(const QString& kind, const QString& text, QWidget* parent)
{
    if (kind == QLatin1String("spin box")) {
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("(\\d+)(\\.(\\d+))?$")).match(text);
        auto* box = new QDoubleSpinBox(parent);
        box->setRange(0, 100000);
        box->setDecimals(number.capturedLength(3));
        box->setPrefix(text.left(number.capturedStart()));
        box->setValue(number.captured().toDouble());
        return box;
    }
    auto* edit = new QLineEdit(text, parent);
    if (kind == QLatin1String("password"))
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Whether a question past the end was told nothing: no object (the null
// path, or the bridge refusing an object it has not), no row or column
// (-1), no extent (0), not selected, an empty text.
bool toldNothing(const ScreenReader::Answer& answer)
{
    if (!answer.error.isEmpty())
        return answer.error.startsWith(QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
               || answer.error.startsWith(QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"));
    const QVariant first = answer.values.value(0);
    if (first.type() == QVariant::String)
        return first.toString().isEmpty() || first.toString() == ScreenReader::kNoObject;
    if (first.type() == QVariant::Bool)
        return !first.toBool();
    return first.toInt() == -1 || first.toInt() == 0;
}

QString describe(const ScreenReader::Question& question, const ScreenReader::Answer& answer)
{
    QStringList arguments;
    for (const QVariant& argument : question.arguments)
        arguments << argument.toString();
    QStringList values;
    for (const QVariant& value : answer.values)
        values << value.toString();
    return QStringLiteral("%1(%2): %3").arg(question.method, arguments.join(QStringLiteral(", ")),
                                            answer.error.isEmpty() ? values.join(QStringLiteral(", ")) : answer.error);
}

} // namespace

class TestScreenReaderQuestions : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window_;

    // A window of its own for each case, shown.
    QWidget* freshWindow()
    {
        window_ = std::make_unique<QWidget>();
        window_->setLayout(new QVBoxLayout);
        return window_.get();
    }

    bool show()
    {
        window_->show();
        return QTest::qWaitForWindowExposed(window_.get());
    }

private slots:
    void initTestCase()
    {
        // the program's own interfaces, as its main window installs them
        ZKeyboardAccess::install();
    }

    void cleanup() { window_.reset(); }

    // The word and the sentence at, before and after every offset of a
    // field (the caret at its end included), in English and in Chinese:
    // the text is cut where Unicode cuts it (a number such as "1.00" is one
    // word, each Chinese character one, each space and punctuation mark
    // one), the piece at the end is the last one, and past the end or in a
    // password (whose text is not read) there is nothing. Characters and lines
    // are told as well, and nothing past the end.
    void textByWordAndSentence_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("line edit, English")
            << "line edit" << "Port ttyUSB0. Baud 921600"
            << QStringList{"Port", " ", "ttyUSB0", ".", " ", "Baud", " ", "921600"}
            << QStringList{"Port ttyUSB0. ", "Baud 921600"};
        QTest::newRow("line edit, Chinese")
            << "line edit" << "端口已打开。速度1.00"
            << QStringList{"端", "口", "已", "打", "开", "。", "速", "度", "1.00"}
            << QStringList{"端口已打开。", "速度1.00"};
        QTest::newRow("password") << "password" << "secret 12" << QStringList() << QStringList();
        QTest::newRow("replay speed") << "spin box" << "1.00" << QStringList{"1.00"} << QStringList{"1.00"};
        QTest::newRow("spin box, English")
            << "spin box" << "Node Width: 400" << QStringList{"Node", " ", "Width", ":", " ", "400"}
            << QStringList{"Node Width: 400"};
        QTest::newRow("spin box, Chinese")
            << "spin box" << "节点宽度：400" << QStringList{"节", "点", "宽", "度", "：", "400"}
            << QStringList{"节点宽度：400"};
    }

    void textByWordAndSentence()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QStringList, sentences);
        QWidget* window = freshWindow();
        QWidget* field = fieldShowing(kind, text, window);
        window->layout()->addWidget(field);
        QVERIFY(show());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible && accessible->textInterface());
        // what a reader reads of the field: nothing of a password
        const QString read = kind == QLatin1String("password") ? QString() : text;
        QCOMPARE(accessible->textInterface()->characterCount(), int(text.size()));
        QCOMPARE(accessible->textInterface()->text(0, int(text.size())), read);

        QVector<ScreenReader::Question> questions;
        for (int offset = 0; offset <= text.size() + 1; ++offset) {
            for (uint boundary = Char; boundary <= LineEnd; ++boundary) {
                for (const QString& direction : kDirections)
                    questions.append({kText, direction, {offset, boundary}});
            }
        }
        const QVector<ScreenReader::Answer> answers = ScreenReader::ask(accessible, questions);
        for (int i = 0; i < questions.size(); ++i) {
            const ScreenReader::Question& question = questions.at(i);
            const QString where = describe(question, answers.at(i));
            QVERIFY2(answers.at(i).error.isEmpty(), qPrintable(where));
            const int offset = question.arguments.at(0).toInt();
            const uint boundary = question.arguments.at(1).toUInt();
            const int step = kDirections.indexOf(question.method) - 1;
            const Told told = toldBy(answers.at(i));
            Told expected;
            if (offset > text.size()) {
                // past the end: nothing
            } else if (boundary == WordStart || boundary == WordEnd) {
                expected = pieceOf(words, offset, step);
            } else if (boundary == SentenceStart || boundary == SentenceEnd) {
                expected = pieceOf(sentences, offset, step);
            } else if (step != 0) {
                // (before and after a character or a line: Qt's, told)
                continue;
            } else if (boundary == Char && offset < read.size()) {
                expected = {read.mid(offset, 1), offset, offset + 1};
            } else if (boundary != Char && !read.isEmpty()) {
                expected = {read, 0, int(read.size())};
            }
            QVERIFY2(told.text == expected.text && told.start == expected.start && told.end == expected.end,
                     qPrintable(QStringLiteral("%1, expected %2").arg(where, describe(expected))));
        }
    }

    // The cells, headers, rows and columns past the end of a list (a combo
    // box's, as the port box's), a table and a tree view, at the count the
    // reader was told before rows went away and past it: each is answered
    // with nothing, while the rows still there answer as before, and a cell
    // told before its row went away is no object any more.
    void cellsPastTheEnd_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("port box's list") << "list";
        QTest::newRow("table") << "table";
        QTest::newRow("tree") << "tree";
    }

    void cellsPastTheEnd()
    {
        QFETCH(QString, view);
        QWidget* window = freshWindow();
        QAbstractItemView* items = nullptr;
        std::function<void()> loseRows;
        if (view == QLatin1String("list")) {
            auto* ports = new QComboBox(window);
            ports->addItems({"ttyS0", "ttyUSB0", "ttyACM0"});
            window->layout()->addWidget(ports);
            items = ports->view();
            // a port gone away
            loseRows = [ports] { ports->removeItem(2); };
        } else if (view == QLatin1String("table")) {
            auto* table = new QTableWidget(3, 2, window);
            table->setHorizontalHeaderLabels({"Node", "Distance"});
            for (int row = 0; row < 3; ++row) {
                table->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
                table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("%1 m").arg(row + 1)));
            }
            window->layout()->addWidget(table);
            items = table;
            loseRows = [table] { table->removeRow(2); };
        } else {
            auto* tree = new QTreeWidget(window);
            tree->setHeaderLabels({"Device", "State"});
            auto* anchors = new QTreeWidgetItem(tree, {"Anchors", ""});
            new QTreeWidgetItem(anchors, {"A0", "on"});
            new QTreeWidgetItem(anchors, {"A1", "off"});
            new QTreeWidgetItem(tree, {"Tags", ""});
            anchors->setExpanded(true);
            window->layout()->addWidget(tree);
            items = tree;
            // a branch closed, then the one after it gone
            loseRows = [tree, anchors] {
                anchors->setExpanded(false);
                delete tree->topLevelItem(1);
            };
        }
        QVERIFY(show());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(items);
        QVERIFY(accessible && accessible->tableInterface());

        // the counts the reader is told (of rows, columns and children:
        // cells, and the headers, by index), and the last cell
        const QVector<ScreenReader::Answer> counts = ScreenReader::ask(
            accessible, {{"org.freedesktop.DBus.Properties", "Get", {kTable, "NRows"}},
                         {"org.freedesktop.DBus.Properties", "Get", {kTable, "NColumns"}},
                         {"org.freedesktop.DBus.Properties", "Get", {kAccessible, "ChildCount"}}});
        const int rows = counts.at(0).values.value(0).toInt();
        const int columns = counts.at(1).values.value(0).toInt();
        const int children = counts.at(2).values.value(0).toInt();
        QCOMPARE(rows, accessible->tableInterface()->rowCount());
        QVERIFY(rows >= 3 && columns >= 1);
        const QString lastCell =
            ScreenReader::ask(accessible, {{kTable, "GetAccessibleAt", {rows - 1, 0}}}).first().values.value(0).toString();
        QVERIFY(lastCell != ScreenReader::kNoObject);

        for (bool lost : {false, true}) {
            if (lost) {
                loseRows();
                QTRY_VERIFY(accessible->tableInterface()->rowCount() < rows);
            }
            QVector<ScreenReader::Question> pastTheEnd;
            for (int row : {rows - 1, rows, rows + 5, -1}) {
                if (row == rows - 1 && !lost)
                    continue;
                pastTheEnd.append({{kTable, "GetRowHeader", {row}},
                                   {kTable, "GetAccessibleAt", {row, 0}},
                                   {kTable, "GetIndexAt", {row, 0}},
                                   {kTable, "GetRowExtentAt", {row, 0}},
                                   {kTable, "GetColumnExtentAt", {row, 0}},
                                   {kTable, "IsSelected", {row, 0}},
                                   {kTable, "IsRowSelected", {row}},
                                   {kTable, "GetRowDescription", {row}}});
            }
            for (int index : {children - 1, children, children + 5, -1}) {
                if (index == children - 1 && !lost)
                    continue;
                pastTheEnd.append({{kTable, "GetRowColumnExtentsAtIndex", {index}},
                                   {kTable, "GetRowAtIndex", {index}},
                                   {kTable, "GetColumnAtIndex", {index}}});
            }
            for (int column : {columns, -1}) {
                pastTheEnd.append({{kTable, "GetColumnHeader", {column}},
                                   {kTable, "GetAccessibleAt", {0, column}},
                                   {kTable, "GetIndexAt", {0, column}},
                                   {kTable, "GetColumnExtentAt", {0, column}},
                                   {kTable, "IsColumnSelected", {column}},
                                   {kTable, "GetColumnDescription", {column}}});
            }
            const QVector<ScreenReader::Answer> answers = ScreenReader::ask(accessible, pastTheEnd);
            for (int i = 0; i < pastTheEnd.size(); ++i) {
                QVERIFY2(toldNothing(answers.at(i)),
                         qPrintable(describe(pastTheEnd.at(i), answers.at(i)) + (lost ? " (rows lost)" : "")));
            }
            // the rows there answer
            const int now = accessible->tableInterface()->rowCount();
            const QVector<ScreenReader::Answer> there =
                ScreenReader::ask(accessible, {{kTable, "GetAccessibleAt", {now - 1, 0}},
                                               {kTable, "GetIndexAt", {now - 1, 0}},
                                               {kTable, "GetRowExtentAt", {now - 1, 0}}});
            QVERIFY(there.at(0).values.value(0).toString() != ScreenReader::kNoObject);
            QVERIFY(there.at(1).values.value(0).toInt() >= 0);
            QCOMPARE(there.at(2).values.value(0).toInt(), 1);
        }

        // the cell of a row gone away is none: the reader learns so
        const QVector<ScreenReader::Answer> gone =
            ScreenReader::ask(lastCell, {{kAccessible, "GetIndexInParent", {}},
                                         {"org.freedesktop.DBus.Properties", "Get", {kAccessible, "Name"}}});
        for (const ScreenReader::Answer& answer : gone)
            QVERIFY2(toldNothing(answer), qPrintable(answer.error + answer.values.value(0).toString()));
        // and the program goes on
        const ScreenReader::Reading reading = ScreenReader::readAll();
        QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
    }
};

ZTEST_SCREENREADER_MAIN(TestScreenReaderQuestions)
#include "tst_screenreader_gl.moc"
