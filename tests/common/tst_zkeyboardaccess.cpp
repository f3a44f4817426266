// The keyboard and screen-reader rules applied to every widget: Tab leaves
// tables and lists, a scroll area is no Tab stop of its own, and a screen
// reader's "Toggle" and "Press" of a checkable button click it.
#include "common/widgets/zkeyboardaccess.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using ViewMaker = std::function<QAbstractItemView*(QWidget*)>;
Q_DECLARE_METATYPE(ViewMaker)
using ButtonMaker = std::function<QAbstractButton*(QWidget*)>;
Q_DECLARE_METATYPE(ButtonMaker)

class TestZKeyboardAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ZKeyboardAccess::install(); }

    // From a chosen cell Tab goes on to the next control, Backtab back.
    void tabLeavesTables_data()
    {
        QTest::addColumn<ViewMaker>("make");
        QTest::addColumn<int>("key");
        const ViewMaker table = [](QWidget* parent) {
            auto* view = new QTableWidget(3, 3, parent);
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    view->setItem(row, column, new QTableWidgetItem(QString::number(row * 3 + column)));
            return view;
        };
        QTest::newRow("table, Tab") << table << int(Qt::Key_Tab);
        QTest::newRow("table, Backtab") << table << int(Qt::Key_Backtab);
    }
    void tabLeavesTables()
    {
        QFETCH(ViewMaker, make);
        QFETCH(int, key);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        QAbstractItemView* view = make(&window);
        auto* after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setCurrentIndex(view->model()->index(1, 0));
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), key == Qt::Key_Tab ? after : before);
        QCOMPARE(view->currentIndex().row(), 1);
    }

    // The controls in a scroll area are reached by Tab, the area is not.
    void scrollAreaIsNoTabStop()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* area = new QScrollArea(&window);
        auto* inside = new QLineEdit;
        area->setWidget(inside);
        layout->addWidget(before);
        layout->addWidget(area);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(area->focusPolicy(), Qt::NoFocus);
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), inside);
    }

    // "Toggle" and "Press" click a checkable button once, as the mouse does:
    // what the program does on a click follows, the check mark moves as on
    // a click.
    void accessibleActionsClick_data()
    {
        QTest::addColumn<ButtonMaker>("make");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("checked");
        const ButtonMaker tool = [](QWidget* parent) {
            auto* button = new QToolButton(parent);
            button->setText(QStringLiteral("Wireless"));
            button->setCheckable(true);
            return button;
        };
        const ButtonMaker check = [](QWidget* parent) { return new QCheckBox(QStringLiteral("Show"), parent); };
        const ButtonMaker radio = [](QWidget* parent) { return new QRadioButton(QStringLiteral("Mode"), parent); };
        QTest::newRow("tool button, Toggle") << tool << QAccessibleActionInterface::toggleAction() << true;
        QTest::newRow("tool button, Press") << tool << QAccessibleActionInterface::pressAction() << true;
        QTest::newRow("check box, Toggle") << check << QAccessibleActionInterface::toggleAction() << true;
        QTest::newRow("radio button, Toggle") << radio << QAccessibleActionInterface::toggleAction() << true;
    }
    void accessibleActionsClick()
    {
        QFETCH(ButtonMaker, make);
        QFETCH(QString, action);
        QFETCH(bool, checked);
        QWidget window;
        QAbstractButton* button = make(&window);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        QVERIFY2(accessible->actionInterface()->actionNames().contains(action),
                 qPrintable(accessible->actionInterface()->actionNames().join(QLatin1Char(' '))));
        QCOMPARE(accessible->text(QAccessible::Name), button->text());
        accessible->actionInterface()->doAction(action);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button->isChecked(), checked);
        QCOMPARE(accessible->state().checked, checked);
    }
};

ZTEST_MAIN(TestZKeyboardAccess)
#include "tst_zkeyboardaccess.moc"
