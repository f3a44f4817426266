// The program by keyboard and screen reader: Tab in the main window reaches
// every tool-bar action and control, F10 opens the menu and the arrow keys
// reach its entries, Escape closes the pages (not the main window), and
// every input a user can focus in any window has a name a screen reader
// reads (its accessible name, a label naming it, or its own text), distinct
// from the other inputs' names in that window.
#include "app/mainwindow.h"
#include "app/productsmanager.h"
#include "app/widgetcheckupdate.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "app/protocolswitch.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/product.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/aoa/aoawidgetsetting.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/widgetsetting.h"
#include "productwindows.h"
#include "programrig.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).simplified();
}

// What a screen reader reads for the control: its accessible name, the
// text of a label naming it, or a button's own text.
QString spokenName(QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
        for (const auto& label : accessible->relations(QAccessible::Label)) {
            if (label.first && !plain(label.first->text(QAccessible::Name)).isEmpty())
                return plain(label.first->text(QAccessible::Name));
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return plain(button->text());
    return QString();
}

// The editor inside a spin box or combo box is the box's own part.
bool isPartOfAnother(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent));
}

// The control that has the focus: a box, not its editor.
QWidget* focusedControl(QWidget* focus)
{
    return focus && isPartOfAnother(focus) ? focus->parentWidget() : focus;
}

// The controls of a window the user can reach by Tab (one that hands its
// focus on counts as the one it hands it to).
QList<QWidget*> focusableControls(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window) || isPartOfAnother(widget)
            || widget->focusProxy())
            continue;
        if (widget->focusPolicy() & Qt::TabFocus)
            controls << widget;
    }
    return controls;
}

// A control the user works with (not a view, tab bar or scroll area,
// whose items and text a screen reader reads).
bool isInput(const QWidget* widget)
{
    if (auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget);
}

QString describe(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->objectName());
    if (!widget->toolTip().isEmpty())
        text += QStringLiteral(" tip \"%1\"").arg(widget->toolTip());
    for (const QObject* up = widget->parent(); up; up = up->parent())
        text += QStringLiteral(" < %1").arg(QString::fromLatin1(up->metaObject()->className()));
    return text;
}

} // namespace


class TestKeyboardAccess : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;

    MainWindow* window() const { return program_->window(); }

    // Presses Tab from the first control on until the focus comes back:
    // every control the focus reached, in order.
    QList<QWidget*> tabRound(QWidget* start)
    {
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget*> reached{focusedControl(QApplication::focusWidget())};
        for (int i = 0; i < 400; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = focusedControl(QApplication::focusWidget());
            if (!focus || focus == reached.first())
                break;
            reached << focus;
        }
        return reached;
    }

private slots:
    void initTestCase()
    {
        program_ = std::make_unique<ProgramRig>(this);
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        // every family's windows, without a device; the UWB tools shown
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Quenvira, 0));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 15));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 0));
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), this);
        QTRY_VERIFY(ModelViewManagers::me->currentManager());
        window()->resize(1580, 900);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    void cleanupTestCase() { program_.reset(); }

    // Tab goes round every control of the tool bars: each shown action's
    // button (the port and rate boxes, connect, record, replay, export,
    // the product's tools) and each control inside a tool bar's widget.
    void tabReachesEveryToolBarControl()
    {
        QVERIFY(!ProgramRig::visibleProductTools().isEmpty());
        const QList<QWidget*> reached = tabRound(window()->menuButton());
        QStringList missing;
        for (QToolBar* bar : window()->findChildren<QToolBar*>()) {
            if (!bar->isVisible())
                continue;
            for (QAction* action : bar->actions()) {
                QWidget* control = bar->widgetForAction(action);
                if (!control || !control->isVisible() || !control->isEnabled() || action->isSeparator())
                    continue;
                QList<QWidget*> inside = control->findChildren<QWidget*>();
                inside.prepend(control);
                for (QWidget* widget : inside) {
                    if (!widget->isVisible() || !widget->isEnabled() || isPartOfAnother(widget))
                        continue;
                    const bool isActionButton = widget == control && qobject_cast<QToolButton*>(widget);
                    if ((isActionButton || (widget->focusPolicy() & Qt::TabFocus)) && !reached.contains(widget))
                        missing << describe(widget) + QStringLiteral(" (%1)").arg(plain(action->text()));
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // F10 opens the menu; Tab (Down outside the boxes) walks every shown
    // entry, the settings' boxes in it included.
    void menuByKeyboard()
    {
        QMenu* menu = window()->mainMenu();
        QStringList missing;
        bool walked = false;
        QTimer poll;
        poll.setInterval(20);
        // The menu runs a loop of its own: walked from within it.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup != menu)
                return;
            poll.stop();
            QSet<QAction*> active;
            QSet<QWidget*> focused;
            for (int i = 0; i < 60; ++i) {
                QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Tab);
                if (menu->activeAction())
                    active << menu->activeAction();
                focused << focusedControl(popup->focusWidget());
            }
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                    continue;
                if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
                    for (QWidget* field : focusableControls(menu)) {
                        if (widgetAction->defaultWidget()->isAncestorOf(field) && !focused.contains(field))
                            missing << describe(field);
                    }
                } else if (!active.contains(action)) {
                    missing << plain(action->text());
                }
            }
            walked = true;
            menu->close();
        });
        poll.start();
        window()->menuButton()->setFocus();
        QTest::keyClick(window(), Qt::Key_F10);
        QTRY_VERIFY2(walked, "F10 did not open the menu");
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // Every window: each control the user can focus has a name, and no two
    // inputs of a window share one.
    void everyFocusableControlIsNamed_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("main window") << Opener([this] { return window(); });
        QTest::newRow("menu") << Opener([this] { return window()->mainMenu(); });
        QTest::newRow("UWB settings") << Opener([] {
            Pellaron::WidgetSetting* page = Pellaron::ProductHandle::me->widgetSetting();
            page->actionVisible()->trigger();
            page->wirelessView()->setVisible(true);
            return page;
        });
        addProductWindowRows();
        QTest::newRow("software update") << Opener([this] {
            WidgetCheckUpdate* update = window()->checkUpdateWindow();
            update->show();
            return update;
        });
    }
    void everyFocusableControlIsNamed()
    {
        QFETCH(Opener, open);
        QWidget* shown = open();
        QVERIFY(shown);
        shown->ensurePolished();
        for (QWidget* widget : shown->findChildren<QWidget*>())
            widget->ensurePolished();
        QStringList unnamed;
        QMap<QString, QStringList> inputsByName;
        for (QWidget* control : focusableControls(shown)) {
            if (!isInput(control))
                continue;
            const QString name = spokenName(control);
            if (name.isEmpty())
                unnamed << describe(control);
            else if (!qobject_cast<QAbstractButton*>(control))
                inputsByName[name] << describe(control);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        QStringList shared;
        for (auto it = inputsByName.cbegin(); it != inputsByName.cend(); ++it) {
            if (it.value().size() > 1)
                shared << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral("; "));
        }
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1Char('\n'))));
        if (shown != window() && shown != window()->mainMenu())
            shown->close();
    }

    // Escape closes a page from any of its controls, the main window stays.
    void escapeClosesPages()
    {
        const QList<ZMainWindow*> pages = {Pellaron::ProductHandle::me->widgetSetting(),
                                           Quenvira::ProductHandle::me->widgetSetting(),
                                           Pellaron::AoaProductHandle::me->widgetSetting(),
                                           ZUiSerialPortAssistant::me};
        for (ZMainWindow* page : pages) {
            page->actionVisible()->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(page));
            QWidget* control = focusableControls(page).value(0, page);
            control->setFocus();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
            QTRY_VERIFY2(!page->isVisible(), qPrintable(page->windowTitle()));
        }
        QTest::keyClick(window()->menuButton(), Qt::Key_Escape);
        QVERIFY(window()->isVisible());
    }
};

ZTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboardaccess_gl.moc"
