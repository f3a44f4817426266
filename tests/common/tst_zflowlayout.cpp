// The flow layout: order by key, wrapping rows, items that wrap their text,
// spacing fallbacks, removal.
#include "common/widgets/zflowlayout.h"
#include "common/widgets/zwraplabel.h"
#include "testenvironment.h"

#include <QCommonStyle>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// A widget of a fixed preferred size, named for the test's messages.
class Tile : public QWidget
{
public:
    Tile(const QString& name, QSize hint)
        : hint_(hint)
    {
        setObjectName(name);
    }
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

private:
    QSize hint_;
};

QStringList order(const ZFlowLayout& layout)
{
    QStringList names;
    for (int i = 0; i < layout.count(); ++i)
        names << layout.itemAt(i)->widget()->objectName();
    return names;
}

// A style whose layout spacings are left to the push-button spacing.
class NoLayoutSpacingStyle : public QCommonStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_LayoutHorizontalSpacing || metric == PM_LayoutVerticalSpacing)
            return -1;
        return QCommonStyle::pixelMetric(metric, option, widget);
    }
    int layoutSpacing(QSizePolicy::ControlType, QSizePolicy::ControlType, Qt::Orientation orientation,
                      const QStyleOption*, const QWidget*) const override
    {
        return orientation == Qt::Horizontal ? 7 : 11;
    }
};
} // namespace

class TestZFlowLayout : public QObject
{
    Q_OBJECT
private slots:
    void insertionKeepsKeyOrderThroughRemovals()
    {
        QWidget host;
        auto* layout = new ZFlowLayout(&host, 0, 2, 2);
        const QSize size(20, 10);
        layout->insertWidget(5, new Tile("five", size));
        layout->insertWidget(1, new Tile("one", size));
        layout->insertWidget(3, new Tile("three", size));
        QCOMPARE(order(*layout), QStringList({"one", "three", "five"}));
        layout->insertWidget(3, new Tile("three-b", size));
        QCOMPARE(order(*layout), QStringList({"one", "three", "three-b", "five"}));
        QCOMPARE(layout->keys(), QList<int>({1, 3, 3, 5}));
        QCOMPARE(layout->itemAt(0)->widget()->parentWidget(), &host);

        // Removing a widget takes its key along.
        QWidget* three = layout->itemAt(1)->widget();
        layout->removeWidget(three);
        delete three;
        delete layout->itemAt(0)->widget(); // deleting the widget removes it too
        QCOMPARE(order(*layout), QStringList({"three-b", "five"}));
        QCOMPARE(layout->keys(), QList<int>({3, 5}));
        layout->insertWidget(4, new Tile("four", size));
        layout->insertWidget(0, new Tile("zero", size));
        QCOMPARE(order(*layout), QStringList({"zero", "three-b", "four", "five"}));

        // addWidget takes the item's index as key, and the counting rule stays.
        layout->addWidget(new Tile("added", size));
        QCOMPARE(layout->keys().last(), 4);
        layout->insertWidget(4, new Tile("four-b", size));
        QCOMPARE(order(*layout), QStringList({"zero", "three-b", "four", "four-b", "five", "added"}));
        QCOMPARE(layout->itemAt(-1), nullptr);
        QCOMPARE(layout->itemAt(layout->count()), nullptr);
        QCOMPARE(layout->takeAt(layout->count()), nullptr);
    }

    void rowsWrapAtTheRightEdge()
    {
        QWidget host;
        auto* layout = new ZFlowLayout(&host, 5, 4, 6);
        QList<Tile*> tiles;
        const QList<QSize> sizes = {{40, 10}, {40, 20}, {40, 10}, {150, 12}, {30, 10}};
        for (int i = 0; i < sizes.size(); ++i) {
            tiles << new Tile(QString::number(i), sizes.at(i));
            layout->insertWidget(i, tiles.last());
        }
        QVERIFY(layout->hasHeightForWidth());
        QCOMPARE(layout->expandingDirections(), Qt::Orientations());
        // Width 100: right limit 99 - 5 = 94. Row 1: 0 at x 5, 1 at x 49; 2 would end at 133.
        const int height = layout->heightForWidth(100);
        QCOMPARE(tiles.at(0)->pos(), QPoint(0, 0)); // measuring places nothing
        layout->setGeometry(QRect(0, 0, 100, height));
        QCOMPARE(tiles.at(0)->geometry(), QRect(5, 5, 40, 10));
        QCOMPARE(tiles.at(1)->geometry(), QRect(49, 5, 40, 20));
        QCOMPARE(tiles.at(2)->geometry(), QRect(5, 31, 40, 10));
        // Too wide for any row: stands alone on a new row and overflows it.
        QCOMPARE(tiles.at(3)->geometry(), QRect(5, 47, 150, 12));
        QCOMPARE(tiles.at(4)->geometry(), QRect(5, 65, 30, 10));
        QCOMPARE(height, 65 + 10 + 5);
        // Wider: everything but the wide tile fits in a row.
        QCOMPARE(layout->heightForWidth(400), 5 + 20 + 5);
        QCOMPARE(layout->minimumSize(), QSize(150 + 10, 20 + 10));
        QCOMPARE(layout->sizeHint(), layout->minimumSize());
    }

    // A text longer than a row wraps in it: its item takes the row's width
    // (not less than its minimum) and the height it needs there, and the
    // next item comes below.
    void wrappingItemTakesTheRowWidth()
    {
        QWidget host;
        auto* layout = new ZFlowLayout(&host, 5, 4, 6);
        auto* text = new ZWrapLabel("a refusal naming what was typed: " + QString(120, '9'));
        auto* after = new Tile("after", {30, 10});
        layout->addWidget(text);
        layout->addWidget(after);
        QVERIFY(text->sizeHint().width() > 200);
        // right limit 199 - 5 = 194: a row of 189 from x 5
        const int height = layout->heightForWidth(200);
        layout->setGeometry(QRect(0, 0, 200, height));
        QCOMPARE(text->geometry(), QRect(5, 5, 189, text->heightForWidth(189)));
        QVERIFY(text->height() > 2 * text->fontMetrics().height());
        QCOMPARE(after->geometry(), QRect(5, 5 + text->height() + 6, 30, 10));
        QCOMPARE(height, after->geometry().bottom() + 1 + 5);
        // never below its minimum
        layout->setGeometry(QRect(0, 0, 30, layout->heightForWidth(30)));
        QCOMPARE(text->width(), text->minimumSizeHint().width());
    }

    void spacingFallbacks()
    {
        NoLayoutSpacingStyle style;
        QWidget host;
        host.setStyle(&style);
        auto* layout = new ZFlowLayout(&host, 0, -1, -1);
        QCOMPARE(layout->horizontalSpacing(), -1);
        auto* a = new Tile("a", QSize(10, 10));
        auto* b = new Tile("b", QSize(10, 10));
        auto* c = new Tile("c", QSize(10, 10));
        for (auto* tile : {a, b, c}) {
            tile->setStyle(&style);
            layout->addWidget(tile);
        }
        layout->setGeometry(QRect(0, 0, 30, 100));
        QCOMPARE(b->pos(), QPoint(17, 0));
        QCOMPARE(c->pos(), QPoint(0, 21));

        ZFlowLayout loose(0, -1, -1); // no parent: no smart spacing
        QCOMPARE(loose.smartSpacing(QStyle::PM_LayoutHorizontalSpacing), -1);
        QHBoxLayout outer;
        outer.setSpacing(9);
        auto* nested = new ZFlowLayout(0, -1, -1);
        outer.addLayout(nested);
        QCOMPARE(nested->verticalSpacing(), 9);
    }

    // A preferred line of n items: the size hint is just wide enough for
    // the first n side by side (and as high as the flow then is); the least
    // size stays the widest item.
    void preferredLineLength_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("onTheFirstLine");
        QTest::newRow("unset") << 0 << 1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("more than there are") << 9 << 4;
    }
    void preferredLineLength()
    {
        QFETCH(int, items);
        QFETCH(int, onTheFirstLine);
        QWidget host;
        auto* layout = new ZFlowLayout(&host, 5, 4, 6);
        QList<Tile*> tiles;
        for (const QSize& size : {QSize(40, 10), QSize(60, 20), QSize(30, 10), QSize(50, 12)}) {
            tiles << new Tile(QString::number(tiles.size()), size);
            layout->addWidget(tiles.last());
        }
        layout->setPreferredLineLength(items);
        const QSize hint = layout->sizeHint();
        if (items > 0)
            QCOMPARE(hint.height(), layout->heightForWidth(hint.width()));
        layout->setGeometry(QRect(QPoint(0, 0), hint));
        for (int i = 0; i < tiles.size(); ++i)
            QCOMPARE(tiles.at(i)->y() == 5, i < onTheFirstLine);
        // one pixel less and the last of them wraps
        if (items > 1 && items <= tiles.size()) {
            layout->setGeometry(QRect(0, 0, hint.width() - 1, hint.height()));
            QVERIFY(tiles.at(items - 1)->y() > 5);
        }
        QCOMPARE(layout->minimumSize(), QSize(60 + 10, 20 + 10));
    }

    void emptyLayout()
    {
        ZFlowLayout layout(4, 0, 0);
        QCOMPARE(layout.heightForWidth(200), 8);
        QCOMPARE(layout.minimumSize(), QSize(7, 7));
    }
};

ZTEST_MAIN(TestZFlowLayout)
#include "tst_zflowlayout.moc"
