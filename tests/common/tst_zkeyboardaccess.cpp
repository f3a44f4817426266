// The keyboard and screen-reader rules applied to every widget: Tab leaves
// tables and lists, a scroll area is a Tab stop of its own only while it
// holds no control but something to read (then its keys scroll it), the
// control that gets the focus is scrolled into view in every scroll area
// around it (a window that gets the keyboard back stays where the user
// scrolled it), a screen reader's "Toggle" and "Press" of a checkable button
// click it, and a button is named by its own text, a default one telling
// that Enter presses it.
#include "common/widgets/zkeyboardaccess.h"
#include "dialoganswerer.h"
#include "keyscroll.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

using ViewMaker = std::function<QAbstractItemView*(QWidget*)>;
Q_DECLARE_METATYPE(ViewMaker)
using ButtonMaker = std::function<QAbstractButton*(QWidget*)>;
Q_DECLARE_METATYPE(ButtonMaker)

class TestZKeyboardAccess : public QObject
{
    Q_OBJECT

    // The control in a scroll area before the window shows, and what
    // happens to it after.
    // (Empty: neither the control nor the labels.)
    enum Before { Absent, Shown, Hidden, Empty };
    enum Change { NoChange, Add, Hide, Show, Disable, Delete };
    enum ButtonKind { Radio, Check, Push, Tool };
    // How the user scrolls, and what takes the keyboard from the window.
    enum Scrolling { Wheel, ScrollBar };
    enum KeyboardAway { MessageBox, OtherWindow, Popup };

    // Scrolls the area to its end as the user does; what went wrong.
    static QString scrollToEnd(QScrollArea* area, Scrolling scrolling)
    {
        QScrollBar* bar = area->verticalScrollBar();
        if (scrolling == Wheel) {
            // notch by notch over the rows, as long as they scroll
            const QPoint middle = area->viewport()->rect().center();
            for (int notch = 0; notch < 100 && bar->value() < bar->maximum(); ++notch) {
                QWheelEvent wheel(middle, area->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(area->viewport(), &wheel);
            }
        } else {
            // the handle dragged to the end of its groove
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.subControls = QStyle::SC_All;
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.singleStep = bar->singleStep();
            option.pageStep = bar->pageStep();
            const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                              QStyle::SC_ScrollBarSlider, bar);
            QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, handle.center());
            QMouseEvent drag(QEvent::MouseMove, QPointF(handle.center().x(), bar->height()), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &drag);
            QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(handle.center().x(), bar->height()));
        }
        if (bar->maximum() <= 0 || bar->value() != bar->maximum())
            return QStringLiteral("scrolled to %1 of %2").arg(bar->value()).arg(bar->maximum());
        return QString();
    }

    // Whether the control is whole within the area's view.
    static bool inView(QWidget* control, QScrollArea* area)
    {
        const QRect box(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
        return area->viewport()->rect().contains(box);
    }

    // Takes the keyboard from the window and gives it back as the user and
    // the window manager do; meanwhile runs the program's step, if any.
    // What went wrong.
    static QString keyboardAwayAndBack(QWidget* window, KeyboardAway away,
                                       const std::function<void()>& meanwhile = nullptr)
    {
        switch (away) {
        case MessageBox: {
            bool tookKeyboard = false;
            DialogAnswerer<QMessageBox> answer([&meanwhile, &tookKeyboard](QMessageBox* box) {
                // (a window counts as active while the one it stands over is)
                tookKeyboard = QTest::qWaitFor([box] { return QApplication::activeWindow() == box; });
                if (meanwhile)
                    meanwhile();
                box->button(QMessageBox::Ok)->click();
            });
            QMessageBox::information(window, QStringLiteral("Saved"), QStringLiteral("The settings are saved."));
            if (answer.seen() != 1 || !tookKeyboard)
                return QStringLiteral("no message box took the keyboard");
            break;
        }
        case OtherWindow: {
            QWidget other;
            auto* text = new QLineEdit(&other);
            other.show();
            other.activateWindow();
            if (!QTest::qWaitFor([&other] { return QApplication::activeWindow() == &other; }))
                return QStringLiteral("the other window did not take the keyboard");
            text->setFocus(Qt::OtherFocusReason);
            if (meanwhile)
                meanwhile();
            break;
        }
        case Popup: {
            QMenu menu(window);
            menu.addAction(QStringLiteral("Copy"));
            menu.addAction(QStringLiteral("Paste"));
            menu.popup(window->mapToGlobal(QPoint(10, 10)));
            if (!QTest::qWaitFor([&menu] { return QApplication::activePopupWidget() == &menu; }))
                return QStringLiteral("the menu did not open");
            if (meanwhile)
                meanwhile();
            QTest::keyClick(&menu, Qt::Key_Escape);
            if (!QTest::qWaitFor([&menu] { return !menu.isVisible(); }))
                return QStringLiteral("the menu did not close");
            break;
        }
        }
        // (the window manager's part, where there is one)
        window->activateWindow();
        if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
            return QStringLiteral("the window did not get the keyboard back");
        return QString();
    }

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

    // Tab round a window stops at the control in a scroll area, or at the
    // area itself where it holds none: then Down and Page Down scroll it.
    // The area follows a control that comes, goes, shows, hides or is
    // disabled after the window showed.
    void scrollAreaIsAStopOnlyWithoutControls_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("isStop");
        QTest::newRow("a control") << int(Shown) << int(NoChange) << false;
        QTest::newRow("labels only") << int(Absent) << int(NoChange) << true;
        QTest::newRow("a hidden control") << int(Hidden) << int(NoChange) << true;
        QTest::newRow("a control added") << int(Absent) << int(Add) << false;
        QTest::newRow("the control hidden") << int(Shown) << int(Hide) << true;
        QTest::newRow("the hidden control shown") << int(Hidden) << int(Show) << false;
        QTest::newRow("the control disabled") << int(Shown) << int(Disable) << true;
        QTest::newRow("the control deleted") << int(Shown) << int(Delete) << true;
        // an empty list is nothing to read: no stop
        QTest::newRow("nothing") << int(Empty) << int(NoChange) << false;
        QTest::newRow("nothing, then a control added") << int(Empty) << int(Add) << false;
    }
    void scrollAreaIsAStopOnlyWithoutControls()
    {
        QFETCH(int, before);
        QFETCH(int, change);
        QFETCH(bool, isStop);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        area->setFixedHeight(120);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        QLineEdit* control = before == Absent || before == Empty ? nullptr : new QLineEdit(content);
        if (control) {
            rows->addWidget(control);
            control->setVisible(before == Shown);
        }
        for (int i = 0; i < (before == Empty ? 0 : 30); ++i)
            rows->addWidget(new QLabel(QStringLiteral("value %1").arg(i), content));
        area->setWidget(content);
        auto* last = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(area);
        layout->addWidget(last);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        switch (change) {
        case Add:
            control = new QLineEdit(content);
            rows->insertWidget(0, control);
            control->show();
            break;
        case Hide:
            control->hide();
            break;
        case Show:
            control->show();
            break;
        case Disable:
            control->setEnabled(false);
            break;
        case Delete:
            delete control;
            control = nullptr;
            break;
        default:
            break;
        }
        // Tab once round: the area or its control is reached
        first->setFocus(Qt::TabFocusReason);
        QWidgetList reached;
        for (int i = 0; i < 10 && QApplication::focusWidget() && !reached.contains(QApplication::focusWidget()); ++i) {
            reached << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(reached.contains(first) && reached.contains(last));
        QCOMPARE(reached.contains(area), isStop);
        if (!isStop) {
            QVERIFY(before == Empty && change == NoChange ? reached.size() == 2 : reached.contains(control));
            return;
        }
        area->setFocus(Qt::TabFocusReason);
        const QString scrolled = scrollDownByKeys(area);
        QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled));
    }

    // The control that gets the focus is scrolled into view in each scroll
    // area around it, wherever the focus came from: by Tab from a control
    // before the area, by Shift+Tab from one after it, or given by the
    // program; also in an area within another, both scrolled away from it.
    void focusedControlIsScrolledIntoView_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("nested");
        for (const bool nested : {false, true}) {
            const char* where = nested ? "an area in an area" : "an area";
            QTest::addRow("Tab into %s", where) << int(Qt::TabFocusReason) << nested;
            QTest::addRow("Shift+Tab into %s", where) << int(Qt::BacktabFocusReason) << nested;
            QTest::addRow("the program's focus in %s", where) << int(Qt::OtherFocusReason) << nested;
        }
    }
    void focusedControlIsScrolledIntoView()
    {
        QFETCH(int, way);
        QFETCH(bool, nested);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* outer = new QScrollArea(&window);
        outer->setWidgetResizable(true);
        outer->setFixedHeight(150);
        auto* outerContent = new QWidget;
        auto* outerRows = new QVBoxLayout(outerContent);
        QWidget* content = outerContent;
        QScrollArea* inner = nullptr;
        if (nested) {
            for (int i = 0; i < 20; ++i)
                outerRows->addWidget(new QLabel(QStringLiteral("above %1").arg(i), outerContent));
            inner = new QScrollArea(outerContent);
            inner->setWidgetResizable(true);
            inner->setFixedHeight(120);
            content = new QWidget;
            outerRows->addWidget(inner);
            for (int i = 0; i < 20; ++i)
                outerRows->addWidget(new QLabel(QStringLiteral("below %1").arg(i), outerContent));
        }
        QVBoxLayout* rows = nested ? new QVBoxLayout(content) : outerRows;
        QList<QSpinBox*> boxes;
        for (int i = 0; i < 30; ++i) {
            boxes << new QSpinBox(content);
            boxes.last()->setAccessibleName(QStringLiteral("row %1").arg(i));
            rows->addWidget(boxes.last());
        }
        if (inner)
            inner->setWidget(content);
        outer->setWidget(outerContent);
        auto* after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(outer);
        layout->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // the areas scrolled away from the control the focus goes to
        const bool toFirst = way == Qt::TabFocusReason;
        for (QScrollArea* area : {outer, inner}) {
            if (area)
                area->verticalScrollBar()->setValue(toFirst ? area->verticalScrollBar()->maximum() : 0);
        }
        QSpinBox* target = nullptr;
        switch (way) {
        case Qt::TabFocusReason:
            before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            target = boxes.first();
            break;
        case Qt::BacktabFocusReason:
            after->setFocus(Qt::TabFocusReason);
            QTest::keyClick(after, Qt::Key_Backtab);
            target = boxes.last();
            break;
        default:
            before->setFocus(Qt::TabFocusReason);
            target = boxes.at(20);
            target->setFocus(Qt::OtherFocusReason);
            break;
        }
        QVERIFY(target->hasFocus());
        // the whole box within each of its ancestors up to the window
        const QRect box(target->mapTo(&window, QPoint(0, 0)), target->size());
        for (QWidget* up = target->parentWidget(); up && up != &window; up = up->parentWidget()) {
            const QRect room(up->mapTo(&window, QPoint(0, 0)), up->size());
            QVERIFY2(room.contains(box), qPrintable(QStringLiteral("%1 at %2,%3 outside %4 %5,%6 %7 x %8")
                                                        .arg(target->accessibleName())
                                                        .arg(box.x())
                                                        .arg(box.y())
                                                        .arg(QString::fromLatin1(up->metaObject()->className()))
                                                        .arg(room.x())
                                                        .arg(room.y())
                                                        .arg(room.width())
                                                        .arg(room.height())));
        }
    }

    // A window that gets the keyboard back (a message box closed, another
    // window gave it back, a pop-up closed) stays where the user scrolled
    // it away from the control with the focus, by the wheel or by the
    // scroll bar; Tab then shows the next control. A focus the program
    // moves while the keyboard is away is shown, to the same control too.
    void scrollPositionSurvivesGettingTheKeyboardBack_data()
    {
        QTest::addColumn<int>("scrolling");
        QTest::addColumn<int>("away");
        const QList<QPair<Scrolling, const char*>> scrollings{{Wheel, "wheel"}, {ScrollBar, "scroll bar"}};
        const QList<QPair<KeyboardAway, const char*>> aways{
            {MessageBox, "a message box"}, {OtherWindow, "another window"}, {Popup, "a pop-up menu"}};
        for (const auto& scrolling : scrollings) {
            for (const auto& away : aways)
                QTest::addRow("%s, %s", scrolling.second, away.second) << int(scrolling.first) << int(away.first);
        }
    }
    void scrollPositionSurvivesGettingTheKeyboardBack()
    {
        QFETCH(int, scrolling);
        QFETCH(int, away);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        area->setFixedHeight(150);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        QList<QLineEdit*> fields;
        for (int i = 0; i < 30; ++i) {
            fields << new QLineEdit(content);
            fields.last()->setAccessibleName(QStringLiteral("row %1").arg(i));
            rows->addWidget(fields.last());
        }
        area->setWidget(content);
        layout->addWidget(area);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        fields.first()->setFocus(Qt::TabFocusReason);
        QScrollBar* bar = area->verticalScrollBar();

        const QString scrolled = scrollToEnd(area, Scrolling(scrolling));
        QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled));
        QVERIFY(!inView(fields.first(), area));
        const int end = bar->value();
        QString back = keyboardAwayAndBack(&window, KeyboardAway(away));
        QVERIFY2(back.isEmpty(), qPrintable(back));
        QTRY_VERIFY(fields.first()->hasFocus());
        QCOMPARE(bar->value(), end);

        // Tab goes on from the control with the focus and shows where
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(fields.at(1)->hasFocus());
        QVERIFY(inView(fields.at(1), area));

        // the program's focus while the keyboard is away, on another
        // control, then on the one that has it (which Qt leaves as it is
        // while a pop-up is open)
        for (QLineEdit* given : {fields.at(2), fields.at(2)}) {
            if (away == Popup && given->hasFocus())
                continue;
            QVERIFY2(scrollToEnd(area, Scrolling(scrolling)).isEmpty(), "scrolled away again");
            back = keyboardAwayAndBack(&window, KeyboardAway(away),
                                       [given] { given->setFocus(Qt::OtherFocusReason); });
            QVERIFY2(back.isEmpty(), qPrintable(back));
            QTRY_VERIFY(given->hasFocus());
            QVERIFY(inView(given, area));
        }
    }

    // Tab follows the layouts' reading order, whatever order the controls
    // were made in: a grid's and a form's row by row, a box's from its
    // start (a right-to-left one from the right); Shift+Tab retraces it. A
    // text pane the user types in lets Tab go on, a tab bar without tabs
    // is passed.
    void tabFollowsTheLayouts()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QMap<QString, QWidget*> made;
        // made in another order than they stand
        for (const char* name : {"form 2", "grid 1,1", "row 2", "grid 0,1", "form 1", "row 1", "grid 1,0", "grid 0,0"}) {
            auto* edit = new QLineEdit(&window);
            edit->setAccessibleName(QString::fromLatin1(name));
            made.insert(QString::fromLatin1(name), edit);
        }
        auto* grid = new QGridLayout;
        grid->addWidget(made.value("grid 1,1"), 1, 1);
        grid->addWidget(made.value("grid 0,0"), 0, 0);
        grid->addWidget(made.value("grid 1,0"), 1, 0);
        grid->addWidget(made.value("grid 0,1"), 0, 1);
        layout->addLayout(grid);
        auto* text = new QPlainTextEdit(&window);
        text->setAccessibleName(QStringLiteral("text"));
        made.insert(QStringLiteral("text"), text);
        layout->addWidget(text);
        auto* emptyTabs = new QTabBar(&window);
        layout->addWidget(emptyTabs);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("One"), made.value("form 1"));
        form->addRow(QStringLiteral("Two"), made.value("form 2"));
        layout->addLayout(form);
        auto* row = new QBoxLayout(QBoxLayout::RightToLeft);
        row->addWidget(made.value("row 1"));
        row->addWidget(made.value("row 2"));
        layout->addLayout(row);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QStringList expected{"grid 0,0", "grid 0,1", "grid 1,0", "grid 1,1", "text", "form 1", "form 2", "row 2", "row 1"};
        for (const int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            made.value("grid 0,0")->setFocus(Qt::TabFocusReason);
            QStringList reached{QApplication::focusWidget()->accessibleName()};
            for (int i = 0; i < 20; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
                if (QApplication::focusWidget() == made.value("grid 0,0"))
                    break;
                reached << (QApplication::focusWidget() == emptyTabs ? QStringLiteral("empty tab bar")
                                                                     : QApplication::focusWidget()->accessibleName());
            }
            QStringList wanted = expected;
            if (key == Qt::Key_Backtab)
                std::reverse(wanted.begin() + 1, wanted.end());
            QCOMPARE(reached, wanted);
        }
        QCOMPARE(text->toPlainText(), QString());
    }

    // A scroll area destroyed while it waits to be settled, inside another
    // that does: the areas around it follow the controls it takes with it,
    // the dying one is left alone (run under the sanitizers, this catches
    // an area looked at as one while it is destroyed).
    void scrollAreaDestroyedWhileUnsettled()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* outer = new QScrollArea(&window);
        outer->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        rows->addWidget(new QLabel(QStringLiteral("labels only"), content));
        outer->setWidget(content);
        layout->addWidget(first);
        layout->addWidget(outer);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // settled: then the inner area, made apart and put in, waits first,
        // the outer one after it
        QCoreApplication::processEvents();
        QCOMPARE(outer->focusPolicy(), Qt::StrongFocus);
        auto* inner = new QScrollArea;
        auto* innerContent = new QWidget;
        auto* innerRows = new QVBoxLayout(innerContent);
        innerRows->addWidget(new QLineEdit(innerContent));
        inner->setWidget(innerContent);
        rows->addWidget(inner);
        inner->show();
        QCOMPARE(outer->focusPolicy(), Qt::StrongFocus);
        // deleted before the areas are settled
        delete inner;
        QTRY_COMPARE(outer->focusPolicy(), Qt::StrongFocus);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), outer);
    }

    // A button is named by its accessible name, else by its own text as it
    // reads, else as any widget (a label naming it, its group's title);
    // the screen reader's name and the one the program checks agree.
    void buttonNames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("name");
        QTest::newRow("radio button in a group") << int(Radio) << true << "Selection Mode" << "Row" << "" << "Row";
        QTest::newRow("check box in a group") << int(Check) << true << "DOP" << "Pdop" << "" << "Pdop";
        QTest::newRow("push button in a group")
            << int(Push) << true << "Anchors" << "Edit Coordinates" << "" << "Edit Coordinates";
        QTest::newRow("radio button beside a label naming it")
            << int(Radio) << false << "Interface" << "UART" << "" << "UART";
        QTest::newRow("\"&&\" reads \"&\"") << int(Push) << true << "" << "Save && close" << "" << "Save & close";
        QTest::newRow("a mnemonic") << int(Push) << true << "" << "&Open && read" << "" << "Open & read";
        QTest::newRow("accessible name first") << int(Check) << true << "Chart" << "Show" << "Show grid" << "Show grid";
        QTest::newRow("no text, in a group") << int(Tool) << true << "Range" << "" << "" << "Range";
        QTest::newRow("no text, beside a label naming it") << int(Push) << false << "Colour" << "" << "" << "Colour";
    }
    void buttonNames()
    {
        QFETCH(int, kind);
        QFETCH(bool, inGroup);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, accessibleName);
        QFETCH(QString, name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // in a group box titled so, or beside a label so naming it
        QWidget* parent = &window;
        QLabel* label = nullptr;
        if (inGroup) {
            parent = new QGroupBox(caption, &window);
            layout->addWidget(parent);
            layout = new QVBoxLayout(parent);
        } else {
            label = new QLabel(caption, &window);
            layout->addWidget(label);
        }
        QAbstractButton* button = nullptr;
        switch (kind) {
        case Radio:
            button = new QRadioButton(parent);
            break;
        case Check:
            button = new QCheckBox(parent);
            break;
        case Push:
            button = new QPushButton(parent);
            break;
        default:
            button = new QToolButton(parent);
            break;
        }
        button->setText(text);
        button->setAccessibleName(accessibleName);
        layout->addWidget(button);
        if (label)
            label->setBuddy(button);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(ZKeyboardAccess::spokenName(button), name);
    }

    // A box without a name is named after its tool tip, and follows a new
    // tip; a name the program gives it after its tip stays, through a
    // polish and a new tip.
    void nameAfterTheToolTip_data()
    {
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("name");
        QTest::newRow("named by its tip") << "" << "Data kept before clearing";
        QTest::newRow("named after its tip") << "Maximum Memory" << "Maximum Memory";
    }
    void nameAfterTheToolTip()
    {
        QFETCH(QString, givenName);
        QFETCH(QString, name);
        QWidget window;
        auto* box = new QSpinBox(&window);
        box->setToolTip(QStringLiteral("When memory usage is overflow, data will be cleared"));
        if (!givenName.isEmpty())
            box->setAccessibleName(givenName);
        window.ensurePolished();
        box->ensurePolished();
        QCOMPARE(box->accessibleName(), givenName.isEmpty() ? box->toolTip() : givenName);
        box->setToolTip(QStringLiteral("Data kept before clearing"));
        QCOMPARE(box->accessibleName(), name);
    }

    // A default push button says so and that Enter presses it, in a
    // dialog and in a message box; another tells its mnemonic.
    void defaultButtonKeepsItsStateAndKey_data()
    {
        QTest::addColumn<ButtonMaker>("make");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("accelerator");
        const QString enter = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
        QTest::newRow("message box") << ButtonMaker([](QWidget* parent) {
            auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Restart"),
                                        QStringLiteral("Restart the node?"), QMessageBox::Yes | QMessageBox::No,
                                        parent);
            box->setDefaultButton(QMessageBox::No);
            return box->button(QMessageBox::No);
        }) << true << enter;
        QTest::newRow("dialog, default") << ButtonMaker([](QWidget* parent) {
            auto* button = new QPushButton(QStringLiteral("&Apply"), parent);
            button->setDefault(true);
            return button;
        }) << true << enter;
        QTest::newRow("dialog, another") << ButtonMaker([](QWidget* parent) {
            return new QPushButton(QStringLiteral("&Apply"), parent);
        }) << false << QKeySequence(Qt::ALT | Qt::Key_A).toString(QKeySequence::NativeText);
    }
    void defaultButtonKeepsItsStateAndKey()
    {
        QFETCH(ButtonMaker, make);
        QFETCH(bool, isDefault);
        QFETCH(QString, accelerator);
        QDialog dialog;
        QAbstractButton* button = make(&dialog);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(bool(accessible->state().defaultButton), isDefault);
        QCOMPARE(accessible->text(QAccessible::Accelerator), accelerator);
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

    // A scroll area read while its content grows and shrinks: each scroll
    // bar is a child while it shows, and a child asked for by an index
    // that is past the end now (a count told before a bar hid) is none.
    // Areas with an interface of their own keep it.
    void scrollAreaChildrenAsTheyStand()
    {
        QWidget window;
        window.resize(200, 150);
        auto* area = new QScrollArea(&window);
        area->resize(200, 150);
        auto* content = new QWidget;
        content->setMinimumSize(600, 600);
        area->setWidget(content);
        auto* text = new QPlainTextEdit(&window);
        auto* table = new QTableWidget(2, 2, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(area);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Client);
        QTRY_COMPARE(accessible->childCount(), 3);
        QAccessibleInterface* vertical = accessible->child(2);
        QVERIFY(vertical);
        QCOMPARE(vertical->object(), area->verticalScrollBar()->parentWidget());
        QCOMPARE(accessible->indexOfChild(vertical), 2);
        const QPoint inBar = area->verticalScrollBar()->mapToGlobal(area->verticalScrollBar()->rect().center());
        QCOMPARE(accessible->childAt(inBar.x(), inBar.y()), vertical);

        content->setMinimumSize(10, 10);
        content->resize(10, 10);
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible() && !area->horizontalScrollBar()->isVisible());
        QCOMPARE(accessible->childCount(), 1);
        QCOMPARE(accessible->child(0)->object(), area->viewport());
        for (int index : {1, 2, 3, -1})
            QVERIFY2(!accessible->child(index), qPrintable(QString::number(index)));
        QCOMPARE(accessible->indexOfChild(vertical), -1);

        QVERIFY(QAccessible::queryAccessibleInterface(text)->textInterface());
        QVERIFY(QAccessible::queryAccessibleInterface(table)->tableInterface());
        // a chart's graphics view is such an area too
        QGraphicsScene scene(0, 0, 800, 800);
        auto* view = new QGraphicsView(&scene, &window);
        view->resize(100, 100);
        view->show();
        QAccessibleInterface* graphics = QAccessible::queryAccessibleInterface(view);
        QTRY_COMPARE(graphics->childCount(), 3);
        view->resize(900, 900);
        QTRY_VERIFY(!view->verticalScrollBar()->isVisible());
        QCOMPARE(graphics->childCount(), 1);
        QVERIFY(!graphics->child(2));
    }
};

ZTEST_MAIN(TestZKeyboardAccess)
#include "tst_zkeyboardaccess.moc"
