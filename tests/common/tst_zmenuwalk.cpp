// A menu holding boxes walked by its keys: the arrows and Tab go from entry
// to entry and from box to box, round the menu, and change nothing; a box
// is edited once entered.
#include "common/widgets/zmenuwalk.h"
#include "menusteps.h"
#include "testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <memory>
#include <vector>

class TestZMenuWalk : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMenu> menu_;
    QSpinBox* first_ = nullptr;
    QComboBox* choice_ = nullptr;
    QSpinBox* last_ = nullptr;
    QList<QObject*> stops_;

    // Where the walk is: the box with the focus, else the active entry.
    QObject* position() const
    {
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* box : {static_cast<QWidget*>(first_), static_cast<QWidget*>(choice_),
                             static_cast<QWidget*>(last_)}) {
            if (focus && (focus == box || box->isAncestorOf(focus)))
                return box;
        }
        return menu_->activeAction();
    }

    void press(int key)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : menu_.get(), Qt::Key(key));
    }

    using Spies = std::vector<std::unique_ptr<QSignalSpy>>;

    // Spies on what a walk must not do: change a box, trigger an entry.
    Spies spyOnChanges() const
    {
        Spies spies;
        spies.push_back(std::make_unique<QSignalSpy>(menu_.get(), &QMenu::triggered));
        spies.push_back(std::make_unique<QSignalSpy>(first_, QOverload<int>::of(&QSpinBox::valueChanged)));
        spies.push_back(std::make_unique<QSignalSpy>(choice_, QOverload<int>::of(&QComboBox::currentIndexChanged)));
        spies.push_back(std::make_unique<QSignalSpy>(last_, QOverload<int>::of(&QSpinBox::valueChanged)));
        return spies;
    }

    // What the walk changed since the spies were set: empty for nothing.
    QString changesSeen(const Spies& spies) const
    {
        int reported = 0;
        for (const auto& spy : spies)
            reported += spy->count();
        if (reported == 0 && first_->value() == 10 && choice_->currentIndex() == 1 && last_->value() == 200)
            return QString();
        return QStringLiteral("%1 signals; boxes at %2, %3, %4")
            .arg(reported)
            .arg(first_->value())
            .arg(choice_->currentIndex())
            .arg(last_->value());
    }

    void walkTo(QObject* stop)
    {
        for (int i = 0; i < 2 * stops_.size() && position() != stop; ++i)
            press(Qt::Key_Down);
        QCOMPARE(position(), stop);
    }

private slots:
    // One, Two (checkable), a page of three boxes, a hidden entry, a
    // submenu, Three after a separator.
    void init()
    {
        menu_ = std::make_unique<QMenu>();
        ZMenuWalk::install(menu_.get());
        QAction* one = menu_->addAction(QStringLiteral("One"));
        QAction* two = menu_->addAction(QStringLiteral("Two"));
        two->setCheckable(true);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        first_ = new QSpinBox(page);
        first_->setRange(1, 120);
        first_->setValue(10);
        choice_ = new QComboBox(page);
        choice_->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        choice_->setCurrentIndex(1);
        last_ = new QSpinBox(page);
        last_->setRange(50, 10240);
        last_->setValue(200);
        for (QWidget* box : {static_cast<QWidget*>(first_), static_cast<QWidget*>(choice_),
                             static_cast<QWidget*>(last_)})
            layout->addWidget(box);
        page->setFocusPolicy(Qt::TabFocus);
        page->setFocusProxy(first_);
        auto* pageAction = new QWidgetAction(menu_.get());
        pageAction->setDefaultWidget(page);
        menu_->addAction(pageAction);
        menu_->addAction(QStringLiteral("Hidden"))->setVisible(false);
        QMenu* sub = menu_->addMenu(QStringLiteral("Language"));
        sub->addAction(QStringLiteral("English"));
        menu_->addSeparator();
        QAction* three = menu_->addAction(QStringLiteral("Three"));
        stops_ = {one, two, first_, choice_, last_, sub->menuAction(), three};
        menu_->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu_.get()));
        QTRY_COMPARE(QApplication::activePopupWidget(), menu_.get());
    }

    void cleanup() { menu_.reset(); }

    // Twice round by one key: one stop further each press, from the last
    // entry to the first (or back), the focus going to no other box on the
    // way; no box changes, no entry is triggered.
    void walkChangesNothing_data() { addMenuStepRows(); }
    void walkChangesNothing()
    {
        QFETCH(int, key);
        QFETCH(int, step);
        const Spies spies = spyOnChanges();
        const auto name = [this](QObject* stop) { return QStringLiteral("stop %1").arg(stops_.indexOf(stop)); };
        FocusTrail trail;
        QList<QObject*> walked;
        QStringList wrong;
        for (int i = 0; i <= 2 * stops_.size(); ++i) {
            press(key);
            walked << position();
            for (QWidget* passed : trail.passedSinceLastLook()) {
                if (passed != menu_.get())
                    wrong << QStringLiteral("press %1: the focus passed %2 on its way to %3")
                                 .arg(i + 1)
                                 .arg(QString::fromLatin1(passed->metaObject()->className()), name(walked.last()));
            }
        }
        wrong += wrongMenuSteps(walked, stops_, step, name);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY2(changesSeen(spies).isEmpty(), qPrintable(changesSeen(spies)));
        QVERIFY(menu_->isVisible());
    }

    // No key changes a box the walk only passes (Home, End, the page keys,
    // letters, Space, the arrows with a modifier). The menu takes what it
    // uses (Home and End go to its first and last entry) and stays open;
    // Down walks on from there.
    void passedBoxTakesNoKey_data() { addPassedBoxKeyRows(); }
    void passedBoxTakesNoKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const Spies spies = spyOnChanges();
        for (QWidget* box : {static_cast<QWidget*>(first_), static_cast<QWidget*>(choice_),
                             static_cast<QWidget*>(last_)}) {
            walkTo(box);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QVERIFY(menu_->isVisible());
            QVERIFY(!QApplication::activePopupWidget() || QApplication::activePopupWidget() == menu_.get());
        }
        QVERIFY2(changesSeen(spies).isEmpty(), qPrintable(changesSeen(spies)));
    }

    // Entered by a key, a box takes the arrows until Enter ends the edit;
    // then the arrows walk on. Enter never triggers an entry.
    void boxEditedOnceEntered_data()
    {
        QTest::addColumn<int>("enter");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("F2") << int(Qt::Key_F2);
    }
    void boxEditedOnceEntered()
    {
        QFETCH(int, enter);
        QSignalSpy triggered(menu_.get(), &QMenu::triggered);
        QSignalSpy finished(first_, &QSpinBox::editingFinished);
        walkTo(first_);
        press(enter);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(first_->value(), 8);
        press(Qt::Key_Return);
        QVERIFY(finished.count() >= 1);
        QCOMPARE(position(), first_);
        press(Qt::Key_Down);
        QCOMPARE(position(), choice_);
        QCOMPARE(first_->value(), 8);
        QCOMPARE(triggered.count(), 0);
        QVERIFY(menu_->isVisible());
    }

    // Typing into a box enters it.
    void typingEntersABox()
    {
        walkTo(last_);
        last_->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
        press(Qt::Key_Up);
        QCOMPARE(last_->value(), 301);
        press(Qt::Key_Return);
        press(Qt::Key_Up);
        QCOMPARE(position(), choice_);
        QCOMPARE(last_->value(), 301);
    }
};

ZTEST_MAIN(TestZMenuWalk)
#include "tst_zmenuwalk.moc"
