// The multi-page widget and its page factory: adding, deleting, stepping
// with wrap-around, renaming, editability and ownership.
#include "common/widgets/zipagefactory.h"
#include "common/widgets/zmultipagewidget.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Hands out labels numbered in the order of creation, so a page's text tells when it was made
// whatever its index is later.
class LabelPages : public ZIPageFactory
{
public:
    int made = 0;
    QList<bool> editableAtCreation;
    QWidget* createPage(QWidget* parent) override
    {
        // Noted at the moment of creation, so a later setEditable() doesn't alter entries already
        // in the list.
        editableAtCreation << isEditable();
        // The post-increment makes the first label "page 0" and the third "page 2".
        return new QLabel(QString("page %1").arg(made++), parent);
    }
};

// Reads the combo box in index order. Comparing this with pages() shows whether names and pages
// are still in step.
QStringList names(const ZMultiPageWidget& widget)
{
    QStringList texts;
    for (int i = 0; i < widget.cmbPage()->count(); ++i)
        texts << widget.cmbPage()->itemText(i);
    return texts;
}
} // namespace

class TestZMultiPageWidget : public QObject
{
    Q_OBJECT
private slots:
    void pagesAreAddedAndDeletedInStep()
    {
        auto* factory = new LabelPages;
        // Becomes null when the factory is destroyed, which the last check of this test relies on.
        QPointer<LabelPages> watch(factory);
        auto* widget = new ZMultiPageWidget(factory);
        // Without pages the index is -1 and there is no current page.
        QCOMPARE(widget->currentIndex(), -1);
        QCOMPARE(widget->currentPage(), nullptr);

        QSignalSpy changed(widget, &ZMultiPageWidget::currentIndexChanged);
        widget->addNewPage("A");
        widget->addNewPage("B");
        widget->addButton()->click(); // "unnamed"
        QCOMPARE(names(*widget), QStringList({"A", "B", "unnamed"}));
        QCOMPARE(widget->currentIndex(), 0); // only the first page becomes current
        QCOMPARE(changed.count(), 1);
        QCOMPARE(widget->currentPage(), widget->pages().at(0));
        QCOMPARE(widget->pages().at(2)->parentWidget(), widget);

        // The label counter starts at 0, so the third page reads "page 2", the same number as its
        // index here.
        widget->setCurrentPage(2);
        QCOMPARE(qobject_cast<QLabel*>(widget->currentPage())->text(), QString("page 2"));
        // The widget is not shown in this test, so isVisible() would be false; isVisibleTo() asks
        // whether the page would appear if the widget did.
        QVERIFY(widget->currentPage()->isVisibleTo(widget));
        // An index past the end selects page 0. The current index was 2, so this differs from
        // ignoring the call.
        widget->setCurrentPage(7);
        QCOMPARE(widget->currentIndex(), 0);
        widget->setCurrentPage(QString("B"));
        QCOMPARE(widget->currentIndex(), 1);
        // Names are matched by case. An unknown name leaves no page current, unlike an index that
        // is out of range.
        widget->setCurrentPage(QString("b"));
        QCOMPARE(widget->currentIndex(), -1);
        QVERIFY(widget->containPage("unnamed"));
        QVERIFY(!widget->containPage("Unnamed"));

        // The failed search left the index at -1; the delete button acts on the current page, so B
        // is selected first.
        widget->setCurrentPage(1);
        QPointer<QWidget> b = widget->pages().at(1);
        widget->deleteButton()->click();
        QCOMPARE(names(*widget), QStringList({"A", "unnamed"}));
        QCOMPARE(widget->pages().size(), 2);
        // Which page becomes current is left open, but it must be a valid index whose page is the
        // one shown.
        QCOMPARE(widget->currentPage(), widget->pages().at(widget->currentIndex()));
        // Waits with the event loop running, as the page may be deleted later than the click.
        QTRY_VERIFY(b.isNull());
        // Two pages are left with indexes 0 and 1, so 2 and -1 lie just outside on either side and
        // must delete nothing.
        widget->deletePage(2);
        widget->deletePage(-1);
        QCOMPARE(widget->pages().size(), 2);

        widget->clear();
        QCOMPARE(widget->cmbPage()->count(), 0);
        QVERIFY(widget->pages().isEmpty());
        delete widget;
        QVERIFY(watch.isNull()); // the widget owns its factory
    }

    void steppingWrapsAround()
    {
        ZMultiPageWidget widget(new LabelPages);
        QSignalSpy activated(&widget, &ZMultiPageWidget::activated);
        // With no pages a step still emits activated, carrying -1.
        widget.nextButton()->click();
        widget.previousButton()->click();
        QCOMPARE(activated.count(), 2);
        QCOMPARE(activated.at(0).at(0).toInt(), -1);
        QCOMPARE(activated.at(1).at(0).toInt(), -1);

        widget.addNewPage("only");
        // The clicks above gave entries 0 and 1. Stepping on a single page comes back to 0 and is
        // reported as well.
        widget.nextPage();
        widget.previousPage();
        QCOMPARE(widget.currentIndex(), 0);
        QCOMPARE(activated.at(3).at(0).toInt(), 0);

        widget.addNewPage("two");
        widget.addNewPage("three");
        QList<int> visited;
        // Adding pages left index 0 current, so four steps give 1, 2, then 0 by wrapping, then 1.
        for (int i = 0; i < 4; ++i) {
            widget.nextPage();
            visited << widget.currentIndex();
        }
        QCOMPARE(visited, QList<int>({1, 2, 0, 1}));
        visited.clear();
        // Starts at 1 where the loop above ended: back to 0, wrapped to 2, then 1.
        for (int i = 0; i < 3; ++i) {
            widget.previousPage();
            visited << widget.currentIndex();
        }
        QCOMPARE(visited, QList<int>({0, 2, 1}));
        QCOMPARE(activated.last().at(0).toInt(), 1);
        QCOMPARE(widget.currentPage(), widget.pages().at(1));
    }

    void pagesAreRenamedInTheComboBox()
    {
        ZMultiPageWidget widget(new LabelPages);
        widget.addNewPage("unnamed");
        widget.addNewPage("Anchors 2");
        widget.show();
        QLineEdit* edit = widget.cmbPage()->lineEdit();
        // A combo box has a line edit only while it is editable, so this also shows that a new
        // widget starts editable.
        QVERIFY(edit);
        // With the old name selected, the typed text replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, "Hall");
        QTest::keyClick(edit, Qt::Key_Return);
        // Return changes the text of item 0 in place. A plain editable QComboBox would append
        // "Hall" as a new item.
        QCOMPARE(names(widget), QStringList({"Hall", "Anchors 2"}));
        QCOMPARE(widget.pages().size(), 2);

        // A name that exists selects that page instead of renaming.
        edit->selectAll();
        QTest::keyClicks(edit, "Anchors 2");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(names(widget), QStringList({"Hall", "Anchors 2"}));
        QCOMPARE(widget.currentIndex(), 1);
        QCOMPARE(widget.currentPage(), widget.pages().at(1));
    }

    void editabilityAndSinglePageMode()
    {
        auto* factory = new LabelPages;
        ZMultiPageWidget widget(factory);
        // A child of a hidden window counts as invisible, so the checks of the buttons need the
        // widget shown.
        widget.show();
        widget.setEditable(false);
        QVERIFY(!factory->isEditable());
        QVERIFY(!widget.addButton()->isVisible());
        QVERIFY(!widget.deleteButton()->isVisible());
        QVERIFY(!widget.cmbPage()->isEditable());
        // Being read-only hides the buttons but doesn't stop pages from being added by code.
        widget.addNewPage("read only");
        widget.setEditable(true);
        QVERIFY(widget.addButton()->isVisible());
        QVERIFY(widget.cmbPage()->isEditable());
        widget.addNewPage("editable");
        // The factory's flag must be set before createPage() runs: the first page was made
        // read-only, the second editable.
        QCOMPARE(factory->editableAtCreation, QList<bool>({false, true}));

        ZMultiPageWidget single(new LabelPages);
        single.show();
        single.setMutiPageEnabled(false);
        QVERIFY(!single.bar()->isVisible());
        // The first call makes the page under the default name; the next two add nothing, not even
        // with a name of their own.
        single.addNewPage();
        single.addNewPage();
        single.addNewPage("again");
        QCOMPARE(names(single), QStringList({"unnamed"}));
    }
};

ZTEST_MAIN(TestZMultiPageWidget)
#include "tst_zmultipagewidget.moc"
