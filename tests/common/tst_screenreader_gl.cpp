// Questions a screen reader asks of the program's fields over the
// accessibility bus: the word and the sentence at, before and after every
// offset of a line edit and a spin box, in English and in Chinese (as a
// reader asks as the caret reaches the end of a field). Every question is
// answered, with nothing where there is nothing, and the program goes on.
#include "common/widgets/zkeyboardaccess.h"
#include "screenreader.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString kText = QStringLiteral("org.a11y.atspi.Text");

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
};

ZTEST_SCREENREADER_MAIN(TestScreenReaderQuestions)
#include "tst_screenreader_gl.moc"
