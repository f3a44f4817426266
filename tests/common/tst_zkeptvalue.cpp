// A value a device reports that a settings page does not offer: shown as
// it is in combo boxes and spin boxes, marked as the device's current one,
// kept until the user picks or enters another. And the on/off switch of the
// settings pages, whose size follows the font.
#include "common/widgets/zkeptvalue.h"
#include "common/widgets/zswitchbutton.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

class TestZKeptValue : public QObject
{
    Q_OBJECT

private slots:
    // A spin box of 0 to 11 shown a device value; what the user does next.
    void spinBoxKeepsTheDeviceValue_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("in range") << 7 << "" << 7 << "7" << false;
        QTest::newRow("above, untouched") << 15 << "" << 15 << "15 (current)" << true;
        QTest::newRow("above, left without a change") << 15 << "leave" << 15 << "15 (current)" << true;
        QTest::newRow("above, a step down") << 15 << "down" << 11 << "11" << false;
        QTest::newRow("above, a step up") << 15 << "up" << 15 << "15 (current)" << true;
        QTest::newRow("below, a step up") << -3 << "up" << 0 << "0" << false;
        QTest::newRow("above, typed into the range") << 15 << "type 4" << 4 << "4" << false;
        // with keyboard tracking the "1" typed first is taken; "13" is none
        QTest::newRow("above, typed beyond the range") << 15 << "type 13" << 1 << "1" << false;
        QTest::newRow("above, typed as it is") << 15 << "type 15" << 15 << "15 (current)" << true;
    }
    void spinBoxKeepsTheDeviceValue()
    {
        QFETCH(int, device);
        QFETCH(QString, action);
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QWidget window;
        ZKeptValueSpinBox box(&window);
        QLineEdit other(&window);
        box.setChoiceRange(0, 11);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box.showDeviceValue(device);

        if (action == "down" || action == "up") {
            box.setFocus();
            QTest::keyClick(&box, action == "down" ? Qt::Key_Down : Qt::Key_Up);
        } else if (action == "leave") {
            box.setFocus();
            other.setFocus();
        } else if (action.startsWith("type ")) {
            box.setFocus();
            box.selectAll();
            QTest::keyClicks(&box, action.mid(5));
            other.setFocus();
        }
        QCOMPARE(box.value(), value);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.isKeptValueShown(), kept);
        // once left, the device value is gone: the range is the choices'
        if (!kept)
            QCOMPARE(qMakePair(box.minimum(), box.maximum()), qMakePair(0, 11));
    }

    // The double box: a gain of 40.5 dB beyond 33.5 is shown and kept.
    void doubleSpinBoxKeepsTheDeviceValue()
    {
        ZKeptValueDoubleSpinBox box;
        box.setDecimals(1);
        box.setChoiceRange(0.0, 33.5);
        box.setSingleStep(0.5);
        box.showDeviceValue(40.5);
        QCOMPARE(box.text(), QString("40.5 (current)"));
        QVERIFY(box.isKeptValueShown());
        box.stepBy(-1);
        QCOMPARE(box.value(), 33.5);
        QVERIFY(!box.isKeptValueShown());
        box.stepBy(1);
        QCOMPARE(box.value(), 33.5);
    }

    // A combo box gets one extra entry for the device's value, its data the
    // value; another value or one the box offers takes it away.
    void comboBoxOffersTheDeviceValue()
    {
        QComboBox box;
        box.addItems({"115200", "921600"});
        ZKeptValue::select(&box, "9600", 9600);
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.currentText(), QString("9600 (current)"));
        QVERIFY(ZKeptValue::isChosen(&box));
        QCOMPARE(ZKeptValue::chosenNumber(&box), 9600u);
        // never elided: the box is at least as wide as its entries
        QCOMPARE(box.sizeAdjustPolicy(), QComboBox::AdjustToContents);
        QVERIFY(box.minimumWidth() >= box.sizeHint().width());
        ZKeptValue::select(&box, "4800", 4800);
        QCOMPARE(box.count(), 3);
        QCOMPARE(ZKeptValue::chosenNumber(&box), 4800u);
        box.setCurrentIndex(1);
        QVERIFY(!ZKeptValue::isChosen(&box));
        QCOMPARE(ZKeptValue::chosenNumber(&box), 921600u);
        ZKeptValue::select(&box, "115200", 115200);
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.minimumWidth(), 0);
    }

    // The switch grows with its font.
    void switchFollowsTheFont()
    {
        ZSwitchButton small;
        QFont font = small.font();
        font.setPointSizeF(9);
        small.setFont(font);
        ZSwitchButton large;
        font.setPointSizeF(18);
        large.setFont(font);
        QVERIFY(small.isCheckable());
        QCOMPARE(small.objectName(), QString("Icon_Switch"));
        QCOMPARE(small.iconSize(), ZSwitchButton::iconSizeFor(small.font()));
        QCOMPARE(small.iconSize().width(), qRound(2.2 * small.iconSize().height()));
        QVERIFY2(2 * large.iconSize().height() > 3 * small.iconSize().height(),
                 qPrintable(QString("%1 %2").arg(small.iconSize().height()).arg(large.iconSize().height())));
        QVERIFY(large.sizeHint().height() > small.sizeHint().height());
    }
};

ZTEST_MAIN(TestZKeptValue)
#include "tst_zkeptvalue.moc"
