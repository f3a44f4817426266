// An embedded window (a 3-D graph) among the widgets: a named focus stop
// that Tab and Shift+Tab leave, also pressed while the embedded window has
// the keyboard; no window's first focus; a frame shows its focus.
#include "common/widgets/zkeyboardaccess.h"
#include "common/widgets/zwindowhost.h"
#include "testenvironment.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

class TestZWindowHost : public QObject
{
    Q_OBJECT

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
        const QImage look = host->grab().toImage();
        QCOMPARE(look.pixelColor(0, look.height() / 2), host->palette().color(QPalette::Highlight));
        // from the embedded window itself, as where it was clicked
        QTest::keyClick(embedded, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit);
        host->container()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(embedded, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit);
    }
};

ZTEST_MAIN(TestZWindowHost)
#include "tst_zwindowhost_gl.moc"
