// The top-level window base, its tool bar and show action, the pop-ups,
// the status light, and the spare widgets.
#include "common/widgets/loadingpage.h"
#include "common/widgets/menuwidget.h"
#include "common/widgets/toolbuttonwithmenuwidget.h"
#include "common/widgets/widgetindicator.h"
#include "common/widgets/zdropablecontainerwidget.h"
#include "common/widgets/zlabelhidedwithdialog.h"
#include "common/widgets/zlabelhovercheckable.h"
#include "common/widgets/zmainwindow.h"
#include "common/widgets/zpasswordlabel.h"
#include "common/widgets/zpopupshadowwindow.h"
#include "common/widgets/ztoolbar.h"
#include "common/widgets/ztoolbarformenu.h"
#include "common/widgets/ztoolbuttonwithmenu.h"
#include "common/widgets/zwidgetpopup.h"
#include "common/zcolorschememanager.h"
#include "common/ziconsmanager.h"
#include "dialoganswerer.h"
#include "testenvironment.h"

#include <QAction>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Drives the widgets with real windows, a moved cursor and events sent by hand, then checks what
// they report and where they end up. Small subclasses open up protected hooks: this one logs each
// visibility hook along with the number of signals sent by then, the other keeps the data dropped
// on it. The colour scheme manager is set up once before the other slots and shared by them, while
// each slot builds its own widgets. Several checks wait for a window to be exposed or active
// before the next step, because the window system answers with a delay.
class RecordingWindow : public ZMainWindow
{
public:
    using ZMainWindow::ZMainWindow;
    QList<bool> hooks;
    // Runs parallel to hooks: entry i is the signal count at hook call i.
    QList<int> signalsAtHook;
    // Not owned. It is set once the spy exists and has to outlive the calls that show or close the
    // window; while it is null, -1 is logged in place of a count.
    QSignalSpy* spy = nullptr;

protected:
    void handleVisibleChanged(bool visible) override
    {
        hooks << visible;
        signalsAtHook << (spy ? spy->count() : -1);
    }
};

class DropTarget : public ZDropableContainerWidget
{
public:
    QList<QByteArray> drops;

protected:
    void handleDropData(const QByteArray& data) override { drops << data; }
};

// Gives a null image when the current page is not a QLabel, which the size check in statusLight
// then reports.
QImage lampImage(const WidgetIndicator& indicator)
{
    auto* label = qobject_cast<QLabel*>(indicator.pages()->currentWidget());
    return label ? label->pixmap(Qt::ReturnByValue).toImage() : QImage();
}
} // namespace

class TestZMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir folder_;

private slots:
    void initTestCase()
    {
        // Parented to the test object, so the manager lasts through all the slots.
        ZColorSchemeManager::createInstance(folder_.path(), this)->applyColorScheme(QString());
    }

    void windowBase()
    {
        QWidget owner;
        RecordingWindow window(QIcon(":/images/kestrowyn.png"), "Terminal", &owner);
        QVERIFY(window.isWindow());
        // The owner passed in does not become the parent, so Qt's deletion of children does not
        // cover the window.
        QCOMPARE(window.parentWidget(), nullptr);
        QCOMPARE(window.windowTitle(), QString("Terminal"));
        // Looked up before toolBar() is first called, which shows that the bar exists from
        // construction on.
        auto* bar = window.findChild<ZToolBar*>();
        QVERIFY(bar);
        QCOMPARE(window.toolBar(), bar);
        QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);
        QVERIFY(!bar->isMovable());
        // This policy also keeps a right click on the bar from reaching QMainWindow, whose own
        // context menu could hide the bar.
        QCOMPARE(bar->contextMenuPolicy(), Qt::PreventContextMenu);
        QVERIFY(window.centralWidget());

        QSignalSpy visible(&window, &ZMainWindow::visibilityChanged);
        window.spy = &visible;
        window.show();
        window.hide(); // hiding without closing reports nothing
        window.show();
        window.close();
        // Show, hide, show and close give three entries: the plain hide in between is missing.
        QCOMPARE(window.hooks, QList<bool>({true, true, false}));
        // Each hook sees only the signals of the calls before it. Were the signal sent first, the
        // counts would be 1, 2, 3.
        QCOMPARE(window.signalsAtHook, QList<int>({0, 1, 2})); // the hook runs before the signal
        QCOMPARE(visible.count(), 3);
        QCOMPARE(visible.at(2).at(0).toBool(), false);

        QSignalSpy maximize(&window, &ZMainWindow::maximizeChanged);
        window.show();
        window.showMaximized();
        window.setWindowState(Qt::WindowMaximized | Qt::WindowActive);
        window.setWindowState(window.windowState() | Qt::WindowFullScreen);
        window.setWindowState(Qt::WindowNoState);
        window.setWindowState(Qt::WindowMinimized);
        QList<bool> reports;
        for (const auto& args : maximize)
            reports << args.at(0).toBool();
        // Six calls give four reports, three of them true in a row, so a receiver must not take a
        // report for a change of value.
        QCOMPARE(reports, QList<bool>({true, true, true, false}));
    }

    void showActionRestoresAMinimisedWindowToItsPlace()
    {
        ZMainWindow window;
        window.setWindowTitle("Firmware");
        window.setWindowIcon(ZIconsManager::me->icon(EIconGeneral::kUpdateFirmware));
        // The title has to be set before this first call, as the action takes its text then and
        // does not follow a later rename. Further calls return the same action.
        QAction* action = window.actionVisible();
        QCOMPARE(window.actionVisible(), action);
        QCOMPARE(action->text(), QString("Firmware"));
        window.setWindowTitle("Renamed");
        QCOMPARE(action->text(), QString("Firmware"));

        window.resize(300, 200);
        window.move(140, 90);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Read back from the shown window, since a window manager may put it elsewhere than at
        // 140, 90.
        const QPoint place = window.pos();
        window.showMinimized();
        QVERIFY(window.isMinimized());
        // A second window takes the activation, so the later wait proves that the action itself
        // brings the first one forward.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        action->trigger();
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
        QCOMPARE(window.pos(), place);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The action also ends the maximised state and puts the window back where it was, so it
        // does more than undo a minimise.
        window.showMaximized();
        action->trigger();
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.pos(), place);
    }

    void shadowPopupOpensAtTheCursorAndHidesWhenLeft()
    {
        ZPopupShadowWindow popup;
        QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(popup.contentWidget()->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 10.0);
        QCOMPARE(shadow->offset(), QPointF(2.0, 2.0));
        // A window cannot paint outside itself, so the shadow shows in this margin, which is as
        // wide as the blur radius. A smaller one would cut the shadow off.
        QCOMPARE(popup.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        QCOMPARE(popup.contentWidget()->layout(), popup.contentLayout());
        popup.contentLayout()->addWidget(new QLabel("settings"));

        QCursor::setPos(210, 160);
        // The argument differs from the cursor position on purpose: the popup opens at 210, 160
        // and disregards the 5, 5.
        popup.popup(QPoint(5, 5));
        // The popup has to be active first, as the hiding tested below comes with another window
        // taking the activation from it.
        QVERIFY(QTest::qWaitForWindowActive(&popup));
        QCOMPARE(popup.pos(), QPoint(210, 160));
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QTRY_VERIFY(!popup.isVisible());
    }

    void menuPanelHidesShortlyAfterTheMouseLeaves()
    {
        MenuWidget panel;
        QVERIFY(panel.windowFlags() & Qt::FramelessWindowHint);
        panel.show();
        // The events are sent by hand, so the result does not depend on where the real pointer is.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(&panel, &enter);
        QApplication::sendEvent(&panel, &leave);
        QApplication::sendEvent(&panel, &enter); // back within the delay
        // Three times the delay is enough for a hide started by the first leave to fire, had the
        // second enter not cancelled it.
        QTest::qWait(3 * MenuWidget::kHideDelayMs);
        QVERIFY(panel.isVisible());
        QApplication::sendEvent(&panel, &leave);
        QTRY_VERIFY(!panel.isVisible());
    }

    void statusLight()
    {
        WidgetIndicator light;
        QCOMPARE(light.pages()->count(), 2);
        QCOMPARE(light.pages()->currentIndex(), 0);
        const QImage grey = lampImage(light);
        QCOMPARE(grey.size(), QSize(25, 25));
        // Pixels run from 0 to 24, so 12, 12 is the centre of the lamp, away from its edge.
        const QColor greyCentre(grey.pixel(12, 12));
        QVERIFY(qAbs(greyCentre.red() - greyCentre.blue()) < 12);
        light.setActivated(true);
        // The repeated call shows that the value is set and not toggled; a toggle would be back at
        // grey here.
        light.setActivated(true);
        QVERIFY(light.isActivated());
        const QColor redCentre(lampImage(light).pixel(12, 12));
        QVERIFY(redCentre.red() > redCentre.green() + 80);
        light.setActivated(false);
        QCOMPARE(light.pages()->currentIndex(), 0);
    }

    void spareWidgets()
    {
        ZWidgetPopup popup;
        QCOMPARE(popup.windowType(), Qt::Popup);

        QMenu menu("Tools");
        int before = 0;
        ZToolBarForMenu bar;
        QCOMPARE(bar.toolButtonStyle(), Qt::ToolButtonTextOnly);
        ZToolButtonWithMenu* button = bar.addMenu(&menu, [&before] { ++before; });
        QCOMPARE(button->text(), QString("Tools"));
        QCOMPARE(button->menu(), &menu);
        // With this mode QToolButton opens the menu by itself only after a press is held, so a
        // short click is free to run the callback.
        QCOMPARE(button->popupMode(), QToolButton::DelayedPopup);
        QCOMPARE(button->objectName(), QString("QToolButton_Without_menu_indicator"));
        bar.show();
        // Queued before the click: should the menu run its own event loop inside the click, the
        // timer fires there and closes it, so that the click can return.
        QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(before, 1);

        ToolButtonWithMenuWidget tagButton(QIcon(), "Tag");
        QVERIFY(tagButton.autoRaise());
        QSignalSpy left(&tagButton, &ToolButtonWithMenuWidget::leftButtonClicked);
        QSignalSpy right(&tagButton, &ToolButtonWithMenuWidget::rightButtonClicked);
        tagButton.show();
        QTest::mouseClick(&tagButton, Qt::LeftButton);
        QCOMPARE(left.count(), 1);
        QCursor::setPos(300, 200);
        // Sized before the click because the popup keeps its size and only moves to the cursor,
        // which gives the rectangle checked below.
        tagButton.menuWidget()->resize(120, 80);
        QTest::mouseClick(&tagButton, Qt::RightButton);
        QCOMPARE(right.count(), 1);
        QVERIFY(tagButton.menuWidget()->isVisible());
        QCOMPARE(tagButton.menuWidget()->geometry(), QRect(300, 200, 120, 80));

        ZLabelHoverCheckable hover("x");
        QSignalSpy hovering(&hover, &ZLabelHoverCheckable::hoverChanged);
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(&hover, &enter);
        QApplication::sendEvent(&hover, &leave);
        QCOMPARE(hovering.count(), 2);
        QCOMPARE(hovering.at(0).at(0).toBool(), true);
        QCOMPARE(hovering.at(1).at(0).toBool(), false);

        LoadingPage* page = LoadingPage::createInstance(nullptr);
        // A second call returns the living page and creates none.
        QCOMPARE(LoadingPage::createInstance(nullptr), page);
        QCOMPARE(page->size(), QSize(400, 247));
        page->setCurrentStep("Loading layouts");
        QCOMPARE(page->stepLabel()->text(), QString("Loading layouts"));
        // Made without a parent, the page is deleted by hand; its destruction also resets the
        // static pointer to null.
        delete page;
        QCOMPARE(LoadingPage::me, nullptr);
    }

    void hiddenDialogLabels()
    {
        ZLabelHidedWithDialog label("Beta code", "beta", 60);
        QCOMPARE(label.width(), 60);
        QSignalSpy typed(&label, &ZLabelHidedWithDialog::textInputed);
        QTest::mouseDClick(&label, Qt::LeftButton); // first of two
        {
            DialogAnswerer<QInputDialog> answer([](QInputDialog* dialog) {
                dialog->setTextValue("B-1234");
                dialog->accept();
            });
            QTest::mouseDClick(&label, Qt::LeftButton);
            QCOMPARE(answer.title(), QString("Beta code"));
        }
        QCOMPARE(typed.count(), 1);
        QCOMPARE(label.textInput(), QString("B-1234"));
        {
            QString preset;
            DialogAnswerer<QInputDialog> answer([&preset](QInputDialog* dialog) {
                // The offered text is read before it is overwritten, which shows that the last
                // accepted input is the dialog's starting value.
                preset = dialog->textValue();
                dialog->setTextValue("");
                dialog->accept();
            });
            QTest::mouseDClick(&label, Qt::LeftButton);
            QTest::mouseDClick(&label, Qt::LeftButton);
            QCOMPARE(preset, QString("B-1234"));
        }
        QCOMPARE(typed.count(), 1); // an empty text is not taken
        QCOMPARE(label.textInput(), QString("B-1234"));

        ZPasswordLabel password("v1.0");
        QSignalSpy passwords(&password, &ZPasswordLabel::passwordInputed);
        // No answerer is set for these two double clicks: this label opens its dialog at the
        // third, where ZLabelHidedWithDialog needs two.
        QTest::mouseDClick(&password, Qt::LeftButton);
        QTest::mouseDClick(&password, Qt::LeftButton);
        {
            QString preset;
            DialogAnswerer<QInputDialog> answer([&preset](QInputDialog* dialog) {
                preset = dialog->textValue();
                dialog->setTextValue("secret");
                dialog->accept();
            });
            QTest::mouseDClick(&password, Qt::LeftButton);
            QCOMPARE(answer.title(), QString("Input"));
            // The dialog starts with the name of the home folder: for a home of /home/user that is
            // "user".
            QCOMPARE(preset, QDir::home().dirName());
        }
        QCOMPARE(passwords.count(), 1);
        QCOMPARE(passwords.at(0).at(0).toString(), QString("secret"));
    }

    void dropTargetTakesOneMimeType()
    {
        DropTarget target;
        target.setMimeType("application/x-zarvolin-block");
        target.show();
        QMimeData wanted;
        wanted.setData("application/x-zarvolin-block", "block 7");
        QMimeData other;
        other.setText("plain");
        QDragEnterEvent enterOther(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &other, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &enterOther);
        QVERIFY(!enterOther.isAccepted());
        // A drop goes to the widget that accepted the drag's entry.
        auto enterWithWanted = [&] {
            QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &wanted, Qt::LeftButton, {});
            QApplication::sendEvent(&target, &enter);
            return enter.isAccepted();
        };
        QVERIFY(enterWithWanted());
        // The drag entered with the wanted type but drops another, so the target has to check the
        // type again at the drop.
        QDropEvent dropOther(QPointF(1, 1), Qt::CopyAction, &other, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &dropOther);
        QVERIFY(!dropOther.isAccepted());
        QVERIFY(target.drops.isEmpty());
        // The drop before ended the drag, so the target has to be entered again to receive the
        // next one.
        QVERIFY(enterWithWanted());
        QDropEvent dropWanted(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, &wanted, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &dropWanted);
        QCOMPARE(target.drops, QList<QByteArray>{"block 7"});
        // Copy and move are both offered, and the target settles on move, which tells the source
        // that the data has changed hands.
        QCOMPARE(dropWanted.dropAction(), Qt::MoveAction);
    }
};

ZTEST_MAIN(TestZMainWindow)
#include "tst_zmainwindow.moc"
