// Combo boxes that report their enabled state, the integer combo box that
// takes typed values, and the push button renamed in place.
#include "common/widgets/zbuttontexteditable.h"
#include "common/widgets/zcombobox.h"
#include "common/widgets/zcomboboxeditable.h"
#include "common/zcolorschememanager.h"
#include "common/zpathlocal.h"
#include "testenvironment.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Drives three input widgets through simulated mouse and key events and checks their items, text,
// visibility and signals after each step. The slots build their own widgets, so no widget state
// passes from one to the next, but steps within a slot build on the list or caption left by the
// step before. typeValue() is the shared path for entering a value: right click, edit, Return. The
// slot ending in _data feeds rows to the slot of the same name, which QTest runs once per row.
class TestZInputWidgets : public QObject
{
    Q_OBJECT

    // Types into the value editor opened by a right click and confirms.
    static void typeValue(ZComboBoxEditable& box, const QString& text)
    {
        // A failed check in here returns from this helper only; the calling slot then goes on with
        // its own checks.
        QTest::mouseClick(&box, Qt::RightButton);
        QLineEdit* editor = box.valueEditor();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->geometry(), box.rect());
        QCOMPARE(editor->text(), box.currentText());
        // The editor opens with the current text in it, so it is emptied first. With an empty
        // argument nothing is typed and Return confirms an empty editor, which is how a caller
        // removes the current item.
        editor->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

private slots:
    void enabledStateIsMirrored()
    {
        ZComboBox terminal;
        ZComboBox toolBarCopy;
        terminal.addItems({"COM3", "COM7"});
        // Sharing the model gives both boxes the same entries, but a widget's enabled state is not
        // part of the model. The signal connected below has to carry it.
        toolBarCopy.setModel(terminal.model());
        QCOMPARE(terminal.allItemStrings(), QStringList({"COM3", "COM7"}));
        connect(&terminal, &ZComboBox::enableChanged, &toolBarCopy, &QWidget::setEnabled);
        QSignalSpy spy(&terminal, &ZComboBox::enableChanged);
        terminal.setEnabled(false);
        QCOMPARE(spy.count(), 1);
        // The first argument of the first emission is the new state, not the old one.
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!toolBarCopy.isEnabled());
        terminal.setEnabled(true);
        QCOMPARE(spy.count(), 2);
        QVERIFY(toolBarCopy.isEnabled());
    }

    void typedBaudRatesGoInOrder()
    {
        ZComboBoxEditable box;
        box.addItems({"9600", "115200", "921600"});
        box.resize(120, 24);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.toolTip(), QString("Right click to insert customized value"));
        QVERIFY(!box.valueEditor()->isVisible());

        typeValue(box, "230400");
        // The order is by number, not by text: as strings "115200" would sort before "9600".
        // 230400 lies between 115200 and 921600, so it lands at index 2.
        QCOMPARE(box.allItemStrings(), QStringList({"9600", "115200", "230400", "921600"}));
        QCOMPARE(box.currentText(), QString("230400"));
        QVERIFY(!box.valueEditor()->isVisible());

        typeValue(box, "115200"); // an existing value is selected
        QCOMPARE(box.count(), 4);
        QCOMPARE(box.currentIndex(), 1);

        typeValue(box, "4000000"); // above every item
        QCOMPARE(box.allItemStrings().last(), QString("4000000"));
        typeValue(box, "1200");
        // 1200 is below 9600, so it goes to the front and becomes current. The next step relies on
        // that, as the empty text removes whichever item is current.
        QCOMPARE(box.allItemStrings().first(), QString("1200"));
        QCOMPARE(box.currentIndex(), 0);

        typeValue(box, ""); // clearing the text removes the current item
        QCOMPARE(box.allItemStrings(), QStringList({"9600", "115200", "230400", "921600", "4000000"}));
        QVERIFY(!box.valueEditor()->isVisible());

        // An unchanged text changes nothing.
        box.setCurrentIndex(2);
        // Index 2 is 230400 again. Return without typing must neither add a second one nor remove
        // it, so the count stays at 5.
        QTest::mouseClick(&box, Qt::RightButton);
        QTest::keyClick(box.valueEditor(), Qt::Key_Return);
        QCOMPARE(box.count(), 5);
        QCOMPARE(box.currentIndex(), 2);
    }

    void theValueEditorTakesPositiveIntegersOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("negative") << "-5" << "5";
        QTest::newRow("letters") << "12ab" << "12";
        // Eleven nines are cut to ten, and that is still above the largest int, 2147483647. The
        // limit on typing alone does not keep such a value out; it has to be refused on Return.
        QTest::newRow("beyond int") << "99999999999" << "9999999999";
    }
    void theValueEditorTakesPositiveIntegersOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ZComboBoxEditable box;
        box.addItems({"9600"});
        box.show();
        QTest::mouseClick(&box, Qt::RightButton);
        box.valueEditor()->clear();
        QTest::keyClicks(box.valueEditor(), typed);
        QCOMPARE(box.valueEditor()->text(), shown);
        QTest::keyClick(box.valueEditor(), Qt::Key_Return);
        // Looks for the raw keystrokes: "-5" must not become an item, whatever happens to the "5"
        // the editor kept.
        QVERIFY(!box.allItemStrings().contains(typed));
        QVERIFY(!box.valueEditor()->isVisible());
    }

    // A value the box cannot take (0, beyond the largest int) closes the
    // editor without a change, on Enter as on leaving it; Escape closes it
    // too. The list opens again afterwards.
    void aRefusedValueLeavesTheBoxUsable()
    {
        ZComboBoxEditable box;
        box.addItems({"9600", "115200"});
        box.setCurrentIndex(1);
        box.resize(120, 24);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Fetched once and used for every round below, so the box has to reuse the same editor
        // object each time it opens.
        QLineEdit* editor = box.valueEditor();
        const auto open = [&] {
            QTest::mouseClick(&box, Qt::RightButton);
            QVERIFY(editor->isVisible());
            editor->clear();
        };
        open();
        QTest::keyClicks(editor, "0");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        open();
        QTest::keyClicks(editor, "0");
        // Losing the focus stands for the user leaving the editor without pressing Enter.
        editor->clearFocus();
        QVERIFY(!editor->isVisible());
        open();
        // 57600 would be a valid new item between the two, so the unchanged list below shows that
        // Escape discards the text.
        QTest::keyClicks(editor, "57600");
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(box.allItemStrings(), QStringList({"9600", "115200"}));
        QCOMPARE(box.currentIndex(), 1);

        QTest::mouseClick(&box, Qt::LeftButton);
        QTRY_VERIFY(box.view()->isVisible());
        box.hidePopup();
    }

    // The open editor hides the value under it: its background is opaque
    // under the application's style sheet.
    void theValueEditorCoversTheValue()
    {
        ZPathLocal::init();
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
        ZComboBoxEditable box;
        box.addItems({"9600", "1000000"});
        box.setCurrentIndex(1);
        box.resize(160, 28);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(&box, Qt::RightButton);
        // With the editor's own text gone, a transparent background would let the box's "1000000"
        // show through in the picture.
        box.valueEditor()->clear();
        const QImage picture = box.grab().toImage();
        const QColor ground = ZColorSchemeManager::me->color(ZColorSchemeManager::kBackgroundColorInputarea);
        // Beside the cursor and inside the frame, only the editor's ground.
        for (int y = 4; y < picture.height() - 4; ++y)
            for (int x = 14; x < picture.width() - 4; ++x)
                QVERIFY2(QColor(picture.pixel(x, y)) == ground,
                         qPrintable(QString("%1,%2 is %3").arg(x).arg(y).arg(QColor(picture.pixel(x, y)).name())));
        // The style sheet belongs to the whole application and would otherwise still apply to the
        // widgets of later slots.
        qApp->setStyleSheet(QString());
        delete ZColorSchemeManager::me;
    }

    void buttonIsRenamedInPlace()
    {
        ZButtonTextEditable button("Send 1");
        button.resize(100, 30);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(button.toolTip(), QString("Right click to change name of the button"));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QSignalSpy renamed(&button, &ZButtonTextEditable::textEditFinished);

        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!button.nameEditor()->isVisible());

        QTest::mouseClick(&button, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
        QLineEdit* editor = button.nameEditor();
        QVERIFY(editor->isVisible());
        // The whole caption is selected on opening, so the typing below replaces it without a
        // clear().
        QCOMPARE(editor->selectedText(), QString("Send 1"));
        QCOMPARE(editor->alignment(), Qt::AlignCenter);
        QTest::keyClicks(editor, "Reset node");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(button.text(), QString("Reset node"));
        QVERIFY(!editor->isVisible());
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.at(0).at(0).toString(), QString("Reset node"));

        // Confirming the unchanged caption still reports it.
        button.setEditEnabled();
        // Key_Enter is the keypad's key, a different code from Key_Return; both have to confirm.
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(renamed.count(), 2);
        QCOMPARE(renamed.at(1).at(0).toString(), QString("Reset node"));

        // A button that does not click is still renamed.
        const QImage clickable = button.grab().toImage();
        button.setClickEnabled(false);
        QVERIFY(button.grab().toImage() != clickable); // drawn as disabled
        QTest::mouseClick(&button, Qt::LeftButton);
        // Space presses a focused push button, so the keyboard is tried as well as the mouse.
        // Neither may raise the count above 1.
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
        QTest::mouseClick(&button, Qt::RightButton);
        // Qt sends no mouse clicks to a widget turned off with setEnabled(false), and its children
        // are disabled along with it. Blocking clicks must therefore leave the button itself
        // enabled.
        QVERIFY(editor->isVisible() && editor->isEnabled());
        QTest::keyClicks(editor, "Ping");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(button.text(), QString("Ping"));
        QCOMPARE(renamed.count(), 3);
        button.setClickEnabled(true);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 2);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
ZTEST_MAIN(TestZInputWidgets)
#include "tst_zinputwidgets.moc"
