// The window tree: adding, removing and moving windows, unique names, and
// its XML text.
#include "ModelView/Model/Window/windowmodel.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {
// One line per node, indented by depth: type, name, orientation, container.
QString describe(const WindowItem* item, int depth = -1)
{
    // The starting depth of -1 leaves the node passed in out of the text: it adds no line, its
    // children stand at depth 0 without indent and theirs get two blanks.
    QString text;
    if (depth >= 0)
        text = QString(depth * 2, ' ')
            + QStringLiteral("%1 %2 %3 %4\n")
                  .arg(item->type())
                  .arg(item->name(), item->orientation() == Qt::Horizontal ? "H" : "V", item->currentContainer());
    // Children are written in list order right below their parent, so two equal texts mean the
    // same nesting and sibling order as well as the same fields.
    for (const WindowItem* child : item->childItems())
        text += describe(child, depth + 1);
    return text;
}

// Runs the pending deleteLater() deletions of all objects now. A test function does not return to
// an event loop between its steps, so without this call such an object would outlive the checks.
void flushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A model with a log of its signals. The connections are made after the model's constructor has
// run, and the lambdas run directly at each emit, so the log keeps the order of the signals.
struct Tree
{
    Tree()
    {
        QObject::connect(&model, &WindowModel::itemCreated, &model,
                         [this](WindowItem* item) { events << "created " + item->name(); });
        QObject::connect(&model, &WindowModel::itemMoved, &model,
                         [this](const QString& name, const QString& from, const QString& to, int place) {
                             // Reads as name, old parent, new parent, place. An empty side of the
                             // arrow means no parent there: a new node comes from nowhere, a
                             // removed one goes nowhere.
                             events << QStringLiteral("moved %1 %2>%3 %4").arg(name, from, to).arg(place);
                         });
        QObject::connect(&model, &WindowModel::itemDeleted, &model,
                         [this](const QString& name) { events << "deleted " + name; });
    }
    // Cuts the lambdas off before the members go, so that nothing emitted while the model is torn
    // down writes to a Tree that is half destroyed.
    ~Tree() { QObject::disconnect(&model, nullptr, &model, nullptr); }
    // Meant for a tree with exactly one window: with more it gives the first one listed. With
    // none, value(0) yields an empty name to look up instead of reading past the end of the list.
    WindowItem* onlyWindow() const { return model.item(model.windowNames().value(0)); }

    QStringList events;
    WindowModel model{{ResourceType::Line}};
    // Checks the model against Qt's rules for item models at every change and turns a breach into
    // a test failure. It needs a finished model, so it has to be declared after it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// Root tag and version both have to match before load() reads the items, see
// unusableTextsGiveOneWindow(). Tests append the items and the closing tag.
const QString kHeader = QStringLiteral("<?xml version=\"1.0\"?><WindowModel Version=\"1.2\">");
} // namespace

// Each test function builds its own Tree, so none depends on the windows or names another one left
// behind.
class TestWindowModel : public QObject
{
    Q_OBJECT
private slots:
    // Only debug output is silenced. Warnings have to stay on, because several tests announce them
    // with ignoreMessage() and fail if they do not come.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void addingAndRemovingWindows()
    {
        Tree tree;
        // A null target adds the window directly under the root.
        tree.model.addNew(nullptr);
        WindowItem* first = tree.onlyWindow();
        QVERIFY(first);
        QCOMPARE(first->parentItem(), tree.model.root());
        QCOMPARE(tree.model.root()->name(), QStringLiteral("0"));
        QVERIFY2(QRegularExpression(R"(^Window  \[\d\d\]$)").match(first->name()).hasMatch(), qPrintable(first->name()));
        // The first addNew() also announces the root, ahead of the window. The window is created
        // first and placed by a second signal, with an empty old parent.
        QCOMPARE(tree.events, (QStringList{"created 0", "created " + first->name(), "moved " + first->name() + " >0 -1"}));

        // Next to a window: a splitter takes its place and holds both.
        tree.events.clear();
        tree.model.addNew(first);
        WindowItem* splitter = first->parentItem();
        QCOMPARE(splitter->type(), WindowItem::Splitter);
        // The splitter takes over the orientation of the window it replaces.
        QCOMPARE(splitter->orientation(), first->orientation());
        QCOMPARE(splitter->childItems().size(), 2);
        QCOMPARE(splitter->childItems().first(), first);
        WindowItem* second = splitter->childItems().last();
        QCOMPARE(second->type(), WindowItem::Window);
        // The splitter goes into row 0 first, then the old window moves from the root into it, and
        // only then is the second window created. A listener can therefore find every new parent
        // by name when a move is announced.
        QCOMPARE(tree.events, (QStringList{"created " + splitter->name(), "moved " + splitter->name() + " >0 0",
                                           "moved " + first->name() + " 0>" + splitter->name() + " -1",
                                           "created " + second->name(),
                                           "moved " + second->name() + " >" + splitter->name() + " -1"}));
        QCOMPARE(tree.model.windowNames().size(), 2);

        // Removing one of the two: the other takes the splitter's place, the
        // splitter goes at once and the window when control returns.
        tree.model.addNew(nullptr); // a sibling after the splitter
        // Both names are copied before remove(): the splitter is gone when that call returns and
        // the window after flushDeletions(), so neither pointer can be asked later.
        const QString splitterName = splitter->name();
        const QString secondName = second->name();
        tree.events.clear();
        tree.model.remove(second);
        QCOMPARE(first->parentItem(), tree.model.root());
        // Row 0 and not the last row: the sibling added above tells taking the splitter's place
        // apart from being appended.
        QCOMPARE(first->row(), 0);
        // The removed window is only detached at this point, so its own deletion is not in the log
        // yet, while that of the splitter is.
        QCOMPARE(tree.events, (QStringList{"moved " + secondName + " " + splitterName + "> -1",
                                           "moved " + first->name() + " " + splitterName + ">0 0", "deleted " + splitterName}));
        // Without a parent, but still found by name until its pending deletion runs.
        QVERIFY(tree.model.item(secondName));
        flushDeletions();
        QCOMPARE(tree.events.last(), "deleted " + secondName);
        QVERIFY(!tree.model.item(secondName));
        QCOMPARE(tree.model.windowNames().size(), 2);
    }

    void movingWindows()
    {
        Tree tree;
        tree.model.addNew(nullptr);
        tree.model.addNew(nullptr);
        WindowItem* a = tree.model.root()->childItems().at(0);
        WindowItem* b = tree.model.root()->childItems().at(1);
        // Moving a window onto another pairs the two as addNew() does: the target comes first and
        // the moved one second, hence b, a.
        tree.model.move(a, b);
        QCOMPARE(tree.model.root()->childItems().size(), 1);
        WindowItem* splitter = tree.model.root()->childItems().first();
        QCOMPARE(splitter->childItems(), (QList<WindowItem*>{b, a}));

        // A node never moves into its own subtree.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot move into itself$"));
        tree.model.move(splitter, a);
        QCOMPARE(splitter->parentItem(), tree.model.root());

        // Moving a out of the splitter leaves b alone: the splitter goes.
        tree.model.move(a, tree.model.root());
        // The window dropped on the root ends up ahead of the one left over. It is not b in the
        // splitter's old row with a appended behind it.
        QCOMPARE(tree.model.root()->childItems(), (QList<WindowItem*>{a, b}));
    }

    // Two digits are the least width of the number and not its limit: past 99 it grows to three.
    void namesStayUniqueBeyondAHundred()
    {
        Tree tree;
        for (int i = 0; i < 130; ++i)
            tree.model.addNew(nullptr);
        const QStringList names = tree.model.windowNames();
        QCOMPARE(names.size(), 130);
        // The set drops doubles, so 130 names in it mean that no two are alike. The size of the
        // list alone would not show that.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 130);
        QVERIFY(names.contains(QStringLiteral("Window  [129]")));
    }

    void savedTreeLoadsBackTheSame()
    {
        Tree tree;
        tree.model.addNew(nullptr);
        WindowItem* a = tree.onlyWindow();
        tree.model.addNew(a);
        WindowItem* splitter = a->parentItem();
        splitter->setData(WindowItem::OrientationColumn, int(Qt::Horizontal));
        // Splitting the second window nests a splitter in the first one, so the text has to carry
        // three levels below the root.
        tree.model.addNew(splitter->childItems().last());
        // Holds both kinds of quotes, the angle brackets and the ampersand, which would break the
        // attribute or the whole text if save() wrote them unescaped.
        a->setData(WindowItem::CurrentContainerColumn, QStringLiteral("Line [03] \"quoted\" 'single' <&>"));
        const QString text = tree.model.save();
        QVERIFY(text.startsWith("<?xml version=\"1.0\"?>"));
        QVERIFY(text.contains("<WindowModel Version=\"1.2\">"));

        Tree copy;
        copy.model.load(text);
        QCOMPARE(describe(copy.model.root()), describe(tree.model.root()));
        // Announced in document order: each node created, then placed.
        QStringList created;
        // The root is left out because walk() starts with its children. mid(8) cuts off "created "
        // with its blank, eight characters.
        for (const QString& event : copy.events)
            if (event.startsWith("created ") && event != "created 0")
                created << event.mid(8);
        QStringList inOrder;
        // Depth first, a parent ahead of its children, which is the order of the opening tags in
        // the text. It is a std::function because the lambda calls itself by name.
        std::function<void(const WindowItem*)> walk = [&](const WindowItem* item) {
            for (const WindowItem* child : item->childItems()) {
                inOrder << child->name();
                walk(child);
            }
        };
        walk(tree.model.root());
        QCOMPARE(created, inOrder);
    }

    // An empty text is taken without a warning. A different root tag or version warns, and the tag
    // is compared with its upper and lower case.
    void unusableTextsGiveOneWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warned");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other root") << "<?xml version=\"1.0\"?><Layout Version=\"1.2\"/>" << true;
        // Holds a well-formed window, so the test can tell that no item is read under a different
        // version: W must not turn up.
        QTest::newRow("other version") << "<?xml version=\"1.0\"?><WindowModel Version=\"1.1\"><Item Type=\"2\" Name=\"W\"/></WindowModel>" << true;
        QTest::newRow("lower case root") << "<windowmodel Version=\"1.2\"/>" << true;
    }
    // A good header without items leaves a tree without windows, see itemsAreReadAsWritten().
    // These texts give one new window instead.
    void unusableTextsGiveOneWindow()
    {
        QFETCH(QString, text);
        QFETCH(bool, warned);
        Tree tree;
        // Has to be announced before load(). QTest fails the test if the message does not come, so
        // this also proves that the warning is given.
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Window model version is different,settings won't be used$"));
        tree.model.load(text);
        QCOMPARE(tree.model.windowNames().size(), 1);
        QCOMPARE(tree.model.root()->childItems().size(), 1);
        QVERIFY(!tree.model.item("W"));
    }

    void itemsAreReadAsWritten()
    {
        Tree tree;
        tree.model.load(kHeader + "</WindowModel>");
        QVERIFY(tree.model.windowNames().isEmpty()); // no window, none added

        tree.model.load(kHeader
                        + "<Item Type=\"1\" Name=\"S\" Orientation=\"h\">"
                          "<Item Type=\"2\" Name=\"A\" Orientation=\"H\" CurrentContainer=\"x\"/>"
                          "<Item Name=\"Z\"/><Foreign><Item Type=\"2\" Name=\"B\"/></Foreign>"
                          "<Item Type=\"2\" Name=\"C\"/></Item></WindowModel>");
        // A lower case "h" gives V just as a missing orientation does, an item without a type gets
        // 0, and a foreign element is passed over while the item inside it joins S at that place.
        QCOMPARE(describe(tree.model.root()),
                 QStringLiteral("1 S V \n  2 A H x\n  0 Z V \n  2 B V \n  2 C V \n"));
        QCOMPARE(tree.model.windowNames(), (QStringList{"A", "B", "C"}));

        // A splitter of more than two parts keeps splitting the rest.
        tree.model.remove(tree.model.item("A"));
        // Four parts less one leave Z, B and C, so S stays. With one part left it would go, as in
        // addingAndRemovingWindows().
        QCOMPARE(tree.model.item("S")->childItems().size(), 3);
    }

    // The first bearer of a name keeps it and later ones are renamed. The root counts too: it is
    // filed as "0", so a window of that name has to give way.
    void doubledNamesInATextAreMadeUnique()
    {
        Tree tree;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("window name already existed: A , renamed to Window  \\[\\d\\d\\]$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("window name already existed: 0 , renamed to"));
        tree.model.load(kHeader + "<Item Type=\"2\" Name=\"A\"/><Item Type=\"2\" Name=\"A\"/><Item Type=\"2\" Name=\"0\"/></WindowModel>");
        QCOMPARE(tree.model.windowNames().size(), 3);
        QCOMPARE(tree.model.root()->name(), QStringLiteral("0"));
        // Deleting the renamed node leaves the first one filed.
        tree.model.remove(tree.model.root()->childItems().at(1));
        flushDeletions();
        QVERIFY(tree.model.item("A"));
    }

    // load() reports broken XML by throwing a QString and does not roll back: the caller has to
    // expect a partly filled tree.
    void malformedTextThrowsAndKeepsWhatWasRead()
    {
        Tree tree;
        bool thrown = false;
        try {
            // B is never closed and the start tag after it is broken off. B is kept all the same,
            // so a node enters the tree at its start tag.
            tree.model.load(kHeader + "<Item Type=\"2\" Name=\"A\"/><Item Type=\"2\" Name=\"B\"><Item </WindowModel>");
        } catch (const QString& error) {
            thrown = !error.isEmpty();
        }
        QVERIFY(thrown);
        QVERIFY(tree.model.item("A"));
        QVERIFY(tree.model.item("B"));
    }

    void qtModelInterface()
    {
        Tree tree;
        tree.model.load(kHeader + "<Item Type=\"1\" Name=\"S\"><Item Type=\"2\" Name=\"A\" CurrentContainer=\"c\"/></Item></WindowModel>");
        WindowModel& model = tree.model;
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 4);
        const QModelIndex s = model.index(0, 0);
        // The name cell, in column 1. Its parent() still has to be the column 0 index of S, since
        // only that column has children.
        const QModelIndex a = model.index(0, 1, s);
        QCOMPARE(model.data(a).toString(), QStringLiteral("A"));
        QCOMPARE(model.parent(a), s);
        QVERIFY(!model.parent(s).isValid());
        QCOMPARE(model.rowCount(model.index(0, 1)), 0); // only column 0 has children
        QCOMPARE(model.columnCount(model.index(0, 1)), 0);
        QCOMPARE(model.data(a, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(model.data(model.index(0, 3, s), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("CurrentContainer"));
        // The name cannot be edited; the model still answers true.
        QVERIFY(model.setData(a, "renamed"));
        // The answer of setData() therefore does not tell whether anything changed; only reading
        // the cell back does.
        QCOMPARE(model.data(a).toString(), QStringLiteral("A"));
        QVERIFY(model.setData(model.index(0, 3, s), "d"));
        QCOMPARE(model.item("A")->currentContainer(), QStringLiteral("d"));
        // setData() writes with Qt::EditRole by default; the same call with the display role is
        // refused.
        QVERIFY(!model.setData(a, "x", Qt::DisplayRole));
        QVERIFY(model.flags(a) & Qt::ItemIsDragEnabled);
        // Both cells belong to window A: dragging depends on the column, not on the row, and
        // column 0 does not offer it.
        QVERIFY(!(model.flags(model.index(0, 0, s)) & Qt::ItemIsDragEnabled));

        // A dragged node travels as its compressed text; dropped where its
        // name is taken, it gets a new one.
        QCOMPARE(model.mimeTypes(), QStringList{"application/vnd.qtrac.xml.task.z"});
        // The caller owns what mimeData() returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0, 0, s)}));
        QVERIFY(mime);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("window name already existed: A , renamed to"));
        // Row -1 with an invalid parent is a drop beside all nodes. Even as a MoveAction the call
        // only adds: A is still there afterwards, next to the copy.
        QVERIFY(model.dropMimeData(mime.get(), Qt::MoveAction, -1, 0, QModelIndex()));
        QCOMPARE(model.windowNames().size(), 2);
        // With two windows, 1 minus the index of A is the index of the other: 0 gives 1 and 1
        // gives 0. The copy carries the container set on A above.
        QCOMPARE(model.item(model.windowNames().value(1 - model.windowNames().indexOf("A")))->currentContainer(),
                 QStringLiteral("d"));
    }
};

ZTEST_GUILESS_MAIN(TestWindowModel)
#include "tst_windowmodel.moc"
