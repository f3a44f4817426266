// An embedded window (a 3-D graph) among the widgets: a named focus stop
// that Tab and Shift+Tab leave, also pressed while the embedded window has
// the keyboard; no window's first focus; a frame shows its focus, also
// where a click gave it.
#include "common/widgets/zkeyboardaccess.h"
#include "common/widgets/zwindowhost.h"
#include "embeddedclick.h"
#include "testenvironment.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

class TestZWindowHost : public QObject
{
    Q_OBJECT

    // Whether the host shows the frame of the focus about the graph.
    static bool showsFocus(ZWindowHost* host)
    {
        const QImage look = host->grab().toImage();
        const QColor frame = host->palette().color(QPalette::Highlight);
        return look.pixelColor(0, look.height() / 2) == frame && look.pixelColor(look.width() / 2, 0) == frame;
    }

private slots:
    void initTestCase() { ZKeyboardAccess::install(); }

    // An embedded window (a graph) is a named stop that Tab and Shift+Tab
    // leave, also pressed while the embedded window has the keyboard; a
    // window is not first focused on it, and its frame shows the focus.
    void embeddedWindowIsAStopTabLeaves()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* embedded = new QWindow;
        auto* host = new ZWindowHost(embedded, QStringLiteral("Graph"), &window);
        host->setMinimumSize(120, 90);
        layout->addWidget(host);
        auto* edit = new QLineEdit(&window);
        edit->setAccessibleName(QStringLiteral("after"));
        layout->addWidget(edit);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(ZKeyboardAccess::spokenName(host->container()), QStringLiteral("Graph"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), host->container());
        QVERIFY(showsFocus(host));
        // from the embedded window itself, as where it was clicked
        QTest::keyClick(embedded, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit);
        host->container()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(embedded, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    // A click into the embedded window, which the window system gives the
    // keyboard, gives the graph the focus as Tab does: its frame shows, and
    // Tab and Shift+Tab go on to its neighbours, the keyboard back with the
    // widgets.
    void clickedEmbeddedWindowHasTheFocusAsByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("then Tab") << int(Qt::Key_Tab);
        QTest::newRow("then Shift+Tab") << int(Qt::Key_Backtab);
    }
    void clickedEmbeddedWindowHasTheFocusAsByKeyboard()
    {
        QFETCH(int, key);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        before->setAccessibleName(QStringLiteral("before"));
        layout->addWidget(before);
        auto* embedded = new QWindow;
        auto* host = new ZWindowHost(embedded, QStringLiteral("Graph"), &window);
        host->setMinimumSize(120, 90);
        layout->addWidget(host);
        auto* after = new QLineEdit(&window);
        after->setAccessibleName(QStringLiteral("after"));
        layout->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::TabFocusReason);
        QVERIFY(!showsFocus(host));
        // a click as the window system takes it: the keyboard to the
        // window clicked, the press and the release in it
        QVERIFY(clickEmbeddedWindow(embedded));
        QTRY_COMPARE(QApplication::focusWidget(), host->container());
        QVERIFY(showsFocus(host));
        // the key where the keyboard is: the embedded window's, or the
        // widgets' window's where the program handed it on
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(key));
        QTRY_COMPARE(QApplication::focusWidget(), key == Qt::Key_Tab ? after : before);
        QTRY_COMPARE(QGuiApplication::focusWindow(), window.windowHandle());
        QVERIFY(!showsFocus(host));
    }
};

ZTEST_MAIN(TestZWindowHost)
#include "tst_zwindowhost_gl.moc"
