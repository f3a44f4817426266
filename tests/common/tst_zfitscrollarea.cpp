// The fitting scroll area with content that wraps (a flow layout) and scrolls
// only up and down: the vertical bar follows what the content needs at the
// area's whole width, so the content stands on one row again once the area
// is wide enough, however it was wrapped before.
#include "common/widgets/zfitscrollarea.h"
#include "common/widgets/zflowlayout.h"
#include "testenvironment.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A widget of a fixed preferred size.
class Tile : public QWidget
{
public:
    explicit Tile(QSize hint)
        : hint_(hint)
    {
    }
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

private:
    QSize hint_;
};
} // namespace

class TestZFitScrollArea : public QObject
{
    Q_OBJECT
private slots:
    void wrappedContentTakesTheWholeWidthAgain()
    {
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        auto* area = new ZFitScrollArea(&window);
        area->setShrinksAlong(Qt::Vertical);
        box->addWidget(area);
        auto* content = new QWidget;
        auto* flow = new ZFlowLayout(content, 0, 4, 4);
        auto* first = new Tile(QSize(100, 80));
        auto* second = new Tile(QSize(100, 80));
        flow->addWidget(first);
        flow->addWidget(second);
        flow->setPreferredLineLength(2);
        area->setWidget(content);
        QScrollBar* bar = area->verticalScrollBar();

        // narrow: wrapped under each other, higher than the area
        window.resize(area->minimumSizeHint().width(), 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(second->y() > first->y() && bar->isVisible());

        // as wide as the area would like: one row, no bar (the bar shown
        // before must not keep the content narrower than that row)
        window.resize(area->sizeHint().width(), 100);
        QTRY_COMPARE(second->y(), first->y());
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(content->width(), area->width());

        // narrow again: wrapped, the bar back
        window.resize(area->minimumSizeHint().width(), 100);
        QTRY_VERIFY(second->y() > first->y() && bar->isVisible());
        QVERIFY(second->geometry().bottom() < content->height());
    }
};

ZTEST_MAIN(TestZFitScrollArea)
#include "tst_zfitscrollarea.moc"
