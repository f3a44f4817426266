// Name/value labels, bold and coloured labels, the colour swatch, fonts and
// the label of texts from outside that wraps.
#include "common/widgets/zboldlabel.h"
#include "common/widgets/zcolorlabel.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/widgets/zfont.h"
#include "common/widgets/zlabel.h"
#include "common/widgets/zwraplabel.h"
#include "dialoganswerer.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QColorDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Records the mouse releases that reach it from its children.
class ReleaseCatcher : public QWidget
{
public:
    // Only releases that a child leaves unaccepted count, as Qt offers an ignored mouse event to
    // the parent widget next.
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};
} // namespace

// The class has no fields and each slot builds its own labels, so the slots can run singly or in
// any order.
class TestZLabels : public QObject
{
    Q_OBJECT
private slots:
    void fonts()
    {
        const QFont mono = monospaceFont();
        QCOMPARE(mono.family(), QString("monospace"));
        QCOMPARE(mono.styleHint(), QFont::Monospace);
        // The width of n characters is that of a string of n zeros in the given font, taken from
        // its bounding rectangle and not from its advance.
        QCOMPARE(fontWidth(mono, 8), QFontMetrics(mono).boundingRect("00000000").width());
        QVERIFY(fontWidth(mono, 8) > fontWidth(mono, 4));
        QCOMPARE(fontWidth(mono, 0), 0);
    }

    void nameValuePair()
    {
        ZLabel plain;
        // Without a character count the value keeps a font that is not monospaced. The style hint
        // is compared because the family name depends on the system.
        QVERIFY(plain.valueLabel()->font().styleHint() != QFont::Monospace);
        QCOMPARE(plain.nameLabel()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(plain.valueLabel()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

        ZLabel fixed("Distance:", nullptr, 8);
        QCOMPARE(fixed.nameLabel()->text(), QString("Distance:"));
        QCOMPARE(fixed.valueLabel()->font().styleHint(), QFont::Monospace);
        const QFont valueFont = fixed.valueLabel()->font();
        // A count of 8 gives the value label exactly the width of eight zeros. Equal minimum and
        // maximum widths are what fix it, so a layout cannot stretch it.
        QCOMPARE(fixed.valueLabel()->width(), fontWidth(valueFont, 8));
        QCOMPARE(fixed.valueLabel()->maximumWidth(), fixed.valueLabel()->minimumWidth());
        fixed.setFixedCharacterCount(12);
        // The limits are read from the ZLabel itself here, not from its value label as above: this
        // call fixes the width of the whole widget, still measured in the value's font.
        QCOMPARE(fixed.maximumWidth(), fontWidth(valueFont, 12));
        QCOMPARE(fixed.minimumWidth(), fontWidth(valueFont, 12));

        // A count of 0 still selects the monospaced font but sets no limit: QWIDGETSIZE_MAX is
        // Qt's default maximum width.
        ZLabel free("Id:", nullptr, 0);
        QCOMPARE(free.valueLabel()->font().styleHint(), QFont::Monospace);
        QCOMPARE(free.valueLabel()->maximumWidth(), QWIDGETSIZE_MAX);

        free.setNameContentClose(true);
        QCOMPARE(free.nameLabel()->alignment(), Qt::Alignment(Qt::AlignRight));
        free.setNameContentClose(false);
        // Switching the close layout off is no return to the state of a plain label: the name ends
        // up aligned left, while a new label starts aligned right.
        QCOMPARE(free.nameLabel()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    }

    void valueText()
    {
        ZLabel label("x", nullptr, 6);
        label.setText("12.50");
        QCOMPARE(label.valueLabel()->text(), QString("12.50"));
        QCOMPARE(label.nameLabel()->text(), QString("x"));
        // A value cleared from outside comes back with the next setText.
        label.valueLabel()->clear();
        // The same string is passed a second time on purpose: a setText that skipped texts equal
        // to its last one would leave the value empty.
        label.setText("12.50");
        QCOMPARE(label.valueLabel()->text(), QString("12.50"));
    }

    void boldLabel()
    {
        ZBoldLabel label("Role");
        QCOMPARE(label.text(), QString("Role"));
        // 75 is QFont::Bold on the weight scale of 0 to 99.
        QCOMPARE(label.font().weight(), 75);
    }

    void colourTextLabel()
    {
        ReleaseCatcher parent;
        auto* label = new ZColorTextLabel("Tag 7", QColor(255, 0, 0, 128), &parent);
        label->resize(80, 20);
        // The style sheet names the colour without its alpha, while color() still returns the 128
        // it was given.
        QCOMPARE(label->styleSheet(), QString("QLabel{color:#ff0000;}"));
        QCOMPARE(label->color(), QColor(255, 0, 0, 128));
        const QRect text = QFontMetrics(label->font()).boundingRect("Tag 7");
        QCOMPARE(label->sizeHint(), QSize(text.width(), text.height()));

        QSignalSpy right(label, &ZColorTextLabel::rightClicked);
        QSignalSpy twice(label, &ZColorTextLabel::leftDoubleClicked);
        {
            // The answerer has to be in place before the click that opens the dialog, since the
            // results are read straight after that click.
            DialogAnswerer<QColorDialog> pick([](QColorDialog* dialog) {
                dialog->setCurrentColor(QColor("#00aa00"));
                dialog->accept();
            });
            QTest::mouseClick(label, Qt::RightButton);
            QCOMPARE(pick.title(), QString("Color dialog"));
        }
        QCOMPARE(right.count(), 1);
        QCOMPARE(right.at(0).at(0).value<QColor>(), QColor("#00aa00"));
        QCOMPARE(label->styleSheet(), QString("QLabel{color:#00aa00;}"));
        {
            DialogAnswerer<QColorDialog> cancel([](QColorDialog* dialog) { dialog->reject(); });
            QTest::mouseClick(label, Qt::RightButton);
            QCOMPARE(cancel.seen(), 1);
        }
        // The count is still 1 from the accepted dialog: a cancelled one sends no signal and
        // leaves colour and style sheet alone.
        QCOMPARE(right.count(), 1);
        QCOMPARE(label->color(), QColor("#00aa00"));
        QTest::mouseClick(label, Qt::LeftButton);
        // Zero covers the two right clicks above as well: while changing the colour is allowed,
        // the label keeps its releases to itself.
        QCOMPARE(parent.releases, 0);

        // Forbidden: the right-button release travels on to the parent.
        label->setChangeColorEnabled(false);
        QTest::mouseClick(label, Qt::RightButton);
        QCOMPARE(parent.releases, 1);
        QCOMPARE(right.count(), 1);

        QTest::mouseDClick(label, Qt::RightButton);
        QCOMPARE(twice.count(), 0);
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(twice.count(), 1);

        // This constructor takes the permission first and no colour, so color() is invalid and no
        // style sheet overrides the inherited text colour.
        ZColorTextLabel quiet(false, "n", nullptr);
        QVERIFY(!quiet.isChangeColorEnabled());
        QVERIFY(!quiet.color().isValid());
        QVERIFY(quiet.styleSheet().isEmpty());
    }

    // A text from outside wraps, within a word where one is longer than a
    // line: the label (and its window) asks for a few characters across
    // whatever the text, and at each width the lines it draws lie within
    // it, hold every character, and its height holds them all. Markup is
    // shown as it is; a screen reader reads the text.
    void wrapLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "The firmware check failed because the server did not answer in time";
        QTest::newRow("an address") << "Download release notes failed. (Error transferring http://127.0.0.1:40123/"
                                       "software/products/uwb/firmware/release/release-notes.txt - server replied: "
                                       "Not Found)";
        QTest::newRow("a path") << "/home/user/" + QString(40, 'd') + "/firmware/fw_v1.4.2_with_a_long_name.bin";
        QTest::newRow("digits") << "u8: " + QString(200, '9') + " does not fit";
        QTest::newRow("lines") << "first line\nthen /a/long/" + QString(60, 'p') + "\nlast";
        QTest::newRow("markup") << "<b>not bold</b> & <i>" + QString(60, 'x') + "</i>";
        QTest::newRow("Chinese") << QString::fromUtf8("固件检查失败：无法下载更新说明，服务器没有回答，请检查网络连接后再试一次");
    }
    void wrapLabel()
    {
        QFETCH(QString, text);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new ZWrapLabel(&window);
        layout->addWidget(label);
        // Measured while the label is still empty, as the baseline for the hint with text.
        const int least = window.minimumSizeHint().width();
        label->setText(text);
        const QFontMetrics metrics(label->font());
        // The text may widen the window to about eight characters and 30 pixels at most, or not at
        // all where the empty window already asks for more.
        QVERIFY2(window.minimumSizeHint().width() <= qMax(least, metrics.horizontalAdvance(QString(8, 'x')) + 30),
                 qPrintable(QString::number(window.minimumSizeHint().width())));
        QVERIFY(label->sizeHint().width() <= 80 * metrics.averageCharWidth());
        QCOMPARE(label->textFormat(), Qt::PlainText);

        // on its own, at widths it is given
        ZWrapLabel alone(text);
        // The pointer moves on to the second label, and the first stays owned by its window. The
        // metrics came from the first label's font, so the checks below need both labels to use
        // the same font.
        label = &alone;
        for (const int width : {90, 240, 600}) {
            label->resize(width, label->heightForWidth(width));
            const QStringList lines = label->shownLines();
            // Only the line breaks of the text may be missing from the joined lines, so a space at
            // a wrap has to stay in one of them.
            QCOMPARE(lines.join(QString()), QString(text).remove('\n'));
            for (const QString& line : lines) {
                // Trailing spaces are left out of the measurement, as they draw nothing and may
                // hang over the edge.
                const QString drawn = QString(line).remove(QRegularExpression("\\s+$"));
                QVERIFY2(metrics.horizontalAdvance(drawn) <= width, qPrintable(QString("%1 wide: %2").arg(width).arg(line)));
            }
            // Three lines need two line spacings and the height of one line; the last line needs
            // no leading below it.
            QVERIFY(label->height() >= (lines.size() - 1) * metrics.lineSpacing() + metrics.height());
            // drawn down to its last line
            const QImage image = label->grab().toImage();
            const QColor ground = label->palette().color(QPalette::Window);
            int lowest = -1;
            for (int y = 0; y < image.height(); ++y) {
                // Once a pixel of row y counts, lowest equals y and the rest of that row is
                // skipped.
                for (int x = 0; x < image.width() && lowest < y; ++x) {
                    if (qAbs(qGray(image.pixel(x, y)) - qGray(ground.rgb())) > 60)
                        lowest = y;
                }
            }
            // With three lines, ink has to appear at or below two line spacings, where the third
            // line begins. With one line the bound is 0, so a blank image, which leaves -1, still
            // fails.
            QVERIFY2(lowest >= (lines.size() - 1) * metrics.lineSpacing(),
                     qPrintable(QString("%1 wide: %2 lines, drawn to %3").arg(width).arg(lines.size()).arg(lowest)));
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        QVERIFY(accessible);
        // The accessible name is the text as it was set, line breaks included, not the wrapped
        // lines.
        QCOMPARE(accessible->text(QAccessible::Name), text);
    }

    void colourSwatch()
    {
        ZColorLabel swatch(Qt::transparent, nullptr);
        QVERIFY(swatch.styleSheet().isEmpty());
        QSignalSpy changed(&swatch, &ZColorLabel::colorChanged);
        swatch.setColor(QColor(0, 0, 255, 100));
        QCOMPARE(swatch.styleSheet(), QString("QLabel{background-color: #0000ff;}"));
        // Setting the colour it already has must send no second signal.
        swatch.setColor(QColor(0, 0, 255, 100));
        QCOMPARE(changed.count(), 1);
        {
            DialogAnswerer<QColorDialog> cancel([](QColorDialog* dialog) { dialog->reject(); });
            // The swatch opens its dialog on the left button, while ZColorTextLabel uses the right
            // one; the two dialog titles also differ in the case of one letter.
            QTest::mouseClick(&swatch, Qt::LeftButton);
            QCOMPARE(cancel.title(), QString("Color Dialog"));
        }
        QTest::mouseClick(&swatch, Qt::RightButton); // no dialog opens
        QCOMPARE(changed.count(), 1);
        QCOMPARE(swatch.color(), QColor(0, 0, 255, 100));
    }
};

ZTEST_MAIN(TestZLabels)
#include "tst_zlabels.moc"
