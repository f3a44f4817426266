// The overflow of a main window's tool bar: the actions that do not fit
// open as a menu below the overflow button, the bar keeping its size and
// leaving what lies below it in view.
#include "common/widgets/zkeyboardaccess.h"
#include "common/widgets/ztoolbar.h"
#include "testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

class TestZToolBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ZKeyboardAccess::install(); }

    // Opened by the keyboard (the button is a Tab stop) or a click.
    void overflowOpensAsAMenu_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Space") << true;
        QTest::newRow("click") << false;
    }
    void overflowOpensAsAMenu()
    {
        QFETCH(bool, byKey);
        QMainWindow window;
        auto* below = new QLabel(QStringLiteral("view tabs"), &window);
        window.setCentralWidget(below);
        auto& bar = *new ZToolBar(&window);
        window.addToolBar(&bar);
        bar.setToolButtonStyle(Qt::ToolButtonTextOnly);
        QList<QAction*> actions;
        for (const char* text : {"Data Recording", "Data Replay", "Export Data", "Calibration", "DOP", "Firmware"})
            actions << bar.addAction(QString::fromLatin1(text));
        window.resize(bar.sizeHint().width() / 2, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolButton* more = bar.extensionButton();
        QTRY_VERIFY(more && more->isVisible());
        QVERIFY(more->focusPolicy() & Qt::TabFocus);
        const QList<QAction*> overflowed = bar.overflowedActions();
        QVERIFY(!overflowed.isEmpty());
        QCOMPARE(overflowed.last(), actions.last());
        const QSize size = bar.size();
        if (byKey) {
            more->setFocus(Qt::TabFocusReason);
            QTest::keyClick(more, Qt::Key_Space);
        } else {
            QTest::mouseClick(more, Qt::LeftButton);
        }
        QTRY_VERIFY(bar.overflowMenu() && bar.overflowMenu()->isVisible());
        QCOMPARE(bar.overflowMenu()->actions(), overflowed);
        QCOMPARE(bar.size(), size);
        QVERIFY(!bar.geometry().intersects(below->geometry()));
        for (QAction* action : actions)
            QCOMPARE(bar.widgetForAction(action)->isVisible(), !overflowed.contains(action));
        bool triggered = false;
        connect(overflowed.first(), &QAction::triggered, this, [&] { triggered = true; });
        overflowed.first()->trigger();
        QVERIFY(triggered);
        bar.overflowMenu()->close();
    }

    // A box among the actions that do not fit cannot go into a menu: the
    // bar grows as it always did.
    void overflowWithABoxGrows()
    {
        QMainWindow window;
        window.setCentralWidget(new QLabel(QStringLiteral("view tabs"), &window));
        auto& bar = *new ZToolBar(&window);
        window.addToolBar(&bar);
        bar.setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar.addAction(QStringLiteral("Data Recording"));
        bar.addAction(QStringLiteral("Data Replay"));
        auto* box = new QComboBox(&bar);
        box->addItems({QStringLiteral("921600"), QStringLiteral("115200")});
        bar.addWidget(box);
        window.resize(bar.sizeHint().width() / 3, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolButton* more = bar.extensionButton();
        QTRY_VERIFY(more && more->isVisible());
        QVERIFY(!box->isVisible());
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY(box->isVisible());
        QVERIFY(!bar.overflowMenu()->isVisible());
    }
};

ZTEST_MAIN(TestZToolBar)
#include "tst_ztoolbar.moc"
