// Name/value labels, bold and coloured labels, the colour swatch and fonts.
#include "common/widgets/zboldlabel.h"
#include "common/widgets/zcolorlabel.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/widgets/zfont.h"
#include "common/widgets/zlabel.h"
#include "dialoganswerer.h"
#include "testenvironment.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {
// Records the mouse releases that reach it from its children.
class ReleaseCatcher : public QWidget
{
public:
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};
} // namespace

class TestZLabels : public QObject
{
    Q_OBJECT
private slots:
    void fonts()
    {
        const QFont mono = monospaceFont();
        QCOMPARE(mono.family(), QString("monospace"));
        QCOMPARE(mono.styleHint(), QFont::Monospace);
        QCOMPARE(fontWidth(mono, 8), QFontMetrics(mono).boundingRect("00000000").width());
        QVERIFY(fontWidth(mono, 8) > fontWidth(mono, 4));
        QCOMPARE(fontWidth(mono, 0), 0);
    }

    void nameValuePair()
    {
        ZLabel plain;
        QVERIFY(plain.valueLabel()->font().styleHint() != QFont::Monospace);
        QCOMPARE(plain.nameLabel()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(plain.valueLabel()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

        ZLabel fixed("Distance:", nullptr, 8);
        QCOMPARE(fixed.nameLabel()->text(), QString("Distance:"));
        QCOMPARE(fixed.valueLabel()->font().styleHint(), QFont::Monospace);
        const QFont valueFont = fixed.valueLabel()->font();
        QCOMPARE(fixed.valueLabel()->width(), fontWidth(valueFont, 8));
        QCOMPARE(fixed.valueLabel()->maximumWidth(), fixed.valueLabel()->minimumWidth());
        fixed.setFixedCharacterCount(12);
        QCOMPARE(fixed.maximumWidth(), fontWidth(valueFont, 12));
        QCOMPARE(fixed.minimumWidth(), fontWidth(valueFont, 12));

        ZLabel free("Id:", nullptr, 0);
        QCOMPARE(free.valueLabel()->font().styleHint(), QFont::Monospace);
        QCOMPARE(free.valueLabel()->maximumWidth(), QWIDGETSIZE_MAX);

        free.setNameContentClose(true);
        QCOMPARE(free.nameLabel()->alignment(), Qt::Alignment(Qt::AlignRight));
        free.setNameContentClose(false);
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
        label.setText("12.50");
        QCOMPARE(label.valueLabel()->text(), QString("12.50"));
    }

    void boldLabel()
    {
        ZBoldLabel label("Role");
        QCOMPARE(label.text(), QString("Role"));
        QCOMPARE(label.font().weight(), 75);
    }

    void colourTextLabel()
    {
        ReleaseCatcher parent;
        auto* label = new ZColorTextLabel("Tag 7", QColor(255, 0, 0, 128), &parent);
        label->resize(80, 20);
        QCOMPARE(label->styleSheet(), QString("QLabel{color:#ff0000;}"));
        QCOMPARE(label->color(), QColor(255, 0, 0, 128));
        const QRect text = QFontMetrics(label->font()).boundingRect("Tag 7");
        QCOMPARE(label->sizeHint(), QSize(text.width(), text.height()));

        QSignalSpy right(label, &ZColorTextLabel::rightClicked);
        QSignalSpy twice(label, &ZColorTextLabel::leftDoubleClicked);
        {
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
        QCOMPARE(right.count(), 1);
        QCOMPARE(label->color(), QColor("#00aa00"));
        QTest::mouseClick(label, Qt::LeftButton);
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

        ZColorTextLabel quiet(false, "n", nullptr);
        QVERIFY(!quiet.isChangeColorEnabled());
        QVERIFY(!quiet.color().isValid());
        QVERIFY(quiet.styleSheet().isEmpty());
    }

    void colourSwatch()
    {
        ZColorLabel swatch(Qt::transparent, nullptr);
        QVERIFY(swatch.styleSheet().isEmpty());
        QSignalSpy changed(&swatch, &ZColorLabel::colorChanged);
        swatch.setColor(QColor(0, 0, 255, 100));
        QCOMPARE(swatch.styleSheet(), QString("QLabel{background-color: #0000ff;}"));
        swatch.setColor(QColor(0, 0, 255, 100));
        QCOMPARE(changed.count(), 1);
        {
            DialogAnswerer<QColorDialog> cancel([](QColorDialog* dialog) { dialog->reject(); });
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
