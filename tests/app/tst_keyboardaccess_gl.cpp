// The program by keyboard and screen reader: Tab in the main window reaches
// every tool-bar action and control, F10 opens the menu and the arrow keys
// reach its entries, Escape closes the pages (not the main window), and
// every input a user can focus in any window has a name a screen reader
// reads (its accessible name, a button's own text, or a label naming it),
// distinct from the other inputs' names in that window and from its value.
// Tab and Shift+Tab go round every page of every window, each stop named
// and scrolled into view as it gets the focus, no button's text cut, on
// the screens the windows must fit in English and Chinese; a graph a click
// gave the focus hands it on to its own neighbours.
// The arrow keys walk the menu, no key changes a box they pass, F10 closes
// it again; the focus rests where arrows change no setting at start and
// after the menu closes. Tab leaves tables, passes scroll areas that hold
// controls by and stops at one of labels only, whose keys scroll it. The
// tool bars are walked again on the small and the large screens the
// windows must fit.
#include "app/mainwindow.h"
#include "app/productsmanager.h"
#include "app/widgetcheckupdate.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "app/protocolswitch.h"
#include "common/zhidedfeaturesmanager.h"
#include "common/zwidgetlogger.h"
#include "app/settingwidget.h"
#include "common/widgets/zscreenfit.h"
#include "common/widgets/ztoolbar.h"
#include "common/widgets/zwindowhost.h"
#include "common/ztranslatormanager.h"
#include "customize_protocol/customizejson.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetgeneralprotocol.h"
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
#include "products/pellaron/displays/widgetnodeframe2.h"
#include "products/pellaron/displays/widgettagframe0.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/widgetsetting.h"
#include "embeddedclick.h"
#include "emulatedscreen.h"
#include "menusteps.h"
#include "productwindows.h"
#include "programrig.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString plain(const QString& text)
{
    return text.simplified();
}

// A button's or an action's text as it reads: "&" marks a mnemonic, "&&"
// reads "&".
QString readable(const QString& text)
{
    return plain(QString(text).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1")));
}

// What a screen reader reads for the control: its accessible name, a
// button's own text, or the text of a label naming it.
QString spokenName(QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && !readable(button->text()).isEmpty())
        return readable(button->text());
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
        for (const auto& label : accessible->relations(QAccessible::Label)) {
            if (label.first && !plain(label.first->text(QAccessible::Name)).isEmpty())
                return plain(label.first->text(QAccessible::Name));
        }
    }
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

// A control the user works with or reads (a text pane, read-only or not),
// not a view or tab bar whose items a screen reader reads.
bool isInput(const QWidget* widget)
{
    if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return true;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget);
}

// A text pane is named apart from its inputs' rule that no two share a
// name: two panes may well show the same kind of text.
bool isTextPane(const QWidget* widget)
{
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// What the control holds, as a screen reader reads it as its value.
QString valueOf(QWidget* widget)
{
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return plain(box->currentText());
    if (auto* box = qobject_cast<QAbstractSpinBox*>(widget))
        return plain(box->text());
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return plain(line->text());
    return QString();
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

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where the control stands beyond the room of one of its ancestors up to
// the window (a scroll area's view, a pane, the window): "" when each
// shows it whole, or, where it is larger than the room, the place the
// keyboard works at in it (a table's current cell, an editor's cursor; its
// top left corner where it tells none).
QString outOfView(QWidget* control, QWidget* window)
{
    const QRect placed(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect working = cursor.isValid() && cursor != control->rect()
        ? QRect(control->mapTo(window, cursor.topLeft()), cursor.size())
        : QRect(placed.topLeft(), QSize(1, 1));
    QList<QWidget*> ancestors;
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        ancestors << up;
        if (up == window)
            break;
    }
    const auto roomOf = [window](QWidget* up) { return QRect(up->mapTo(window, QPoint(0, 0)), up->size()); };
    const bool fits = std::all_of(ancestors.cbegin(), ancestors.cend(), [&](QWidget* up) {
        return placed.width() <= up->width() && placed.height() <= up->height();
    });
    for (QWidget* up : qAsConst(ancestors)) {
        if (!roomOf(up).contains(fits ? placed : working))
            return QStringLiteral("%1 at %2, %3 at %4").arg(describe(control), describe(placed),
                                                              QString::fromLatin1(up->metaObject()->className()),
                                                              describe(roomOf(up)));
    }
    return QString();
}

// The buttons the window shows whose text is cut: wider than the room the
// button gives it (beside its icon, its check mark).
QStringList cutButtons(QWidget* window)
{
    QStringList cut;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        auto* tool = qobject_cast<QToolButton*>(button);
        if (button->window() != window || !button->isVisible() || readable(button->text()).isEmpty()
            || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        int needed = button->fontMetrics().boundingRect(QRect(), Qt::TextShowMnemonic, button->text()).width();
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        int room = 0;
        if (qobject_cast<QCheckBox*>(button))
            room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
        else if (qobject_cast<QRadioButton*>(button))
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
        else if (qobject_cast<QPushButton*>(button))
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        else {
            // a tool button lays out its icon and text itself
            needed = button->sizeHint().width();
            room = button->width();
        }
        if (needed > room)
            cut << QStringLiteral("%1 \"%2\": its text needs %3 pixels, it has %4")
                       .arg(describe(button), readable(button->text()))
                       .arg(needed)
                       .arg(room);
    }
    return cut;
}

// A protocol of the user's that writes, as its description file gives it:
// its data window has the Send and Snapshoot buttons and the list of
// snapshots.
const char kWrittenProtocol[] = R"({"name":"Lamp","mode":"read_write","block":[
    {"use":"frame_header","hex":"AA 55"},
    {"use":"value","name":"brightness","data_type":"uint8_t"},
    {"use":"line","name":"temperature","data_type":"int16_t/100"}]})";

} // namespace


class TestKeyboardAccess : public QObject
{
    Q_OBJECT

    enum Closing { CloseByEscape, CloseByEntry, CloseByClickOutside, CloseByF10, CloseByF10InABox };

    std::unique_ptr<ProgramRig> program_;
    // The data window of a protocol of the user's, and the protocol.
    std::unique_ptr<CustomizeProtocol::GeneralProtocol> writtenProtocol_;
    QPointer<QWidget> writtenProtocolWindow_;

    MainWindow* window() const { return program_->window(); }

    // A timer that, once started, waits for the menu to open and then runs
    // act on it once, within the menu's own loop.
    std::unique_ptr<QTimer> whenMenuOpens(const std::function<void(QMenu*)>& act)
    {
        QMenu* menu = window()->mainMenu();
        auto poll = std::make_unique<QTimer>();
        poll->setInterval(20);
        QTimer* timer = poll.get();
        connect(timer, &QTimer::timeout, this, [timer, menu, act] {
            if (QApplication::activePopupWidget() != menu)
                return;
            timer->stop();
            act(menu);
        });
        return poll;
    }

    // Closes the open menu as the user does (entry, when given, is chosen):
    // false when it stayed open, and then it is closed by Escape.
    bool closeMenu(QMenu* menu, int closing, QAction* entry = nullptr)
    {
        switch (closing) {
        case CloseByEscape:
            QTest::keyClick(menu, Qt::Key_Escape);
            break;
        case CloseByEntry:
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
            break;
        case CloseByF10:
            QTest::keyClick(menu, Qt::Key_F10);
            break;
        case CloseByF10InABox:
            window()->settingWidget()->chartFpsBox()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            break;
        default:
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, QPoint(menu->width() + 60, menu->height() / 2));
            break;
        }
        if (!menu->isVisible())
            return true;
        QTest::keyClick(menu, Qt::Key_Escape);
        return false;
    }

    // Opens the menu (by F10, or by a click on its button) and runs walk
    // within the menu's own loop; the menu is closed after it.
    void walkMenu(const std::function<void(QMenu*)>& walk, bool byF10 = true)
    {
        QMenu* menu = window()->mainMenu();
        bool walked = false;
        const std::unique_ptr<QTimer> poll = whenMenuOpens([&](QMenu*) {
            walk(menu);
            walked = true;
            // closed as the user closes it
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        // the button's last menu closed and the button up again
        QTRY_VERIFY(!menu->isVisible() && !window()->menuButton()->isDown());
        QTest::qWait(0);
        poll->start();
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        window()->menuButton()->setFocus();
        if (byF10)
            QTest::keyClick(window(), Qt::Key_F10);
        else
            QTest::mousePress(window()->menuButton(), Qt::LeftButton);
        QVERIFY2(QTest::qWaitFor([&] { return walked; }, 10000), "the menu did not open");
        QTRY_VERIFY(!menu->isVisible());
    }

    // The entries of the menu the arrows stop at in their order: each shown
    // action, and in a widget action each control in it.
    QList<QObject*> menuStops() const
    {
        QMenu* menu = window()->mainMenu();
        QList<QObject*> stops;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                continue;
            auto* widgetAction = qobject_cast<QWidgetAction*>(action);
            if (!widgetAction || !widgetAction->defaultWidget()) {
                stops << action;
                continue;
            }
            for (QWidget* field : focusableControls(menu)) {
                if (widgetAction->defaultWidget() == field || widgetAction->defaultWidget()->isAncestorOf(field))
                    stops << field;
            }
        }
        return stops;
    }

    // Where the walk is: the control inside the menu with the focus, else
    // the menu's active entry.
    QObject* menuPosition() const
    {
        QMenu* menu = window()->mainMenu();
        QWidget* focus = focusedControl(QApplication::focusWidget());
        if (focus && focus != menu && menu->isAncestorOf(focus))
            return focus;
        return menu->activeAction();
    }

    static QString nameOf(const QObject* stop)
    {
        if (auto* action = qobject_cast<const QAction*>(stop))
            return readable(action->text());
        auto* widget = qobject_cast<const QWidget*>(stop);
        return widget ? describe(widget) + QStringLiteral(" ") + spokenName(const_cast<QWidget*>(widget))
                      : QStringLiteral("nothing");
    }

    // Every stored setting and the text of every box of the menu.
    QMap<QString, QVariant> settingsAndBoxes() const
    {
        QMap<QString, QVariant> values;
        QSettings settings;
        settings.sync();
        for (const QString& key : settings.allKeys())
            values.insert(key, settings.value(key));
        for (QAbstractSpinBox* box : window()->mainMenu()->findChildren<QAbstractSpinBox*>())
            values.insert(QStringLiteral("box ") + box->accessibleName(), box->text());
        for (QComboBox* box : window()->mainMenu()->findChildren<QComboBox*>())
            values.insert(QStringLiteral("box ") + box->accessibleName(), box->currentText());
        values.insert(QStringLiteral("protocol"), ModelViewManagers::me->currentName());
        return values;
    }

    // What changed between two looks at the settings and the boxes.
    static QStringList changedBetween(const QMap<QString, QVariant>& before, const QMap<QString, QVariant>& after)
    {
        QStringList changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.value(it.key()) != it.value())
                changed << QStringLiteral("%1: %2 -> %3")
                               .arg(it.key(), before.value(it.key()).toString(), it.value().toString());
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key()))
                changed << it.key() + QStringLiteral(" gone");
        }
        return changed;
    }

    // A key pressed twice where the focus is, as by a user: where the first
    // opens the menu, the second goes into it, and the menu is closed.
    void pressTwice(int key)
    {
        QMenu* menu = window()->mainMenu();
        bool pressedInMenu = false;
        const std::unique_ptr<QTimer> poll = whenMenuOpens([&](QMenu*) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && menu->isAncestorOf(focus) ? focus : menu, Qt::Key(key));
            pressedInMenu = true;
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        poll->start();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key(key));
        QTRY_VERIFY(!menu->isVisible());
        if (!pressedInMenu) {
            focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, Qt::Key(key));
            QTRY_VERIFY(!menu->isVisible());
        }
    }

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

    static void polishAll(QWidget* shown)
    {
        shown->ensurePolished();
        for (QWidget* widget : shown->findChildren<QWidget*>())
            widget->ensurePolished();
    }

    // Closes a window a row opened (the main window and its menu stay).
    void closePage(QWidget* shown)
    {
        if (shown != window() && shown != window()->mainMenu())
            shown->close();
    }

    // A window embedded in a widget of the shown window (a 3-D graph).
    static bool isEmbedded(QWindow* window, QWidget* shown)
    {
        return window && shown->windowHandle() && window != shown->windowHandle()
            && shown->windowHandle()->isAncestorOf(window, QWindow::ExcludeTransients);
    }

    // Presses the key where the keyboard is, as a user does: in the
    // focused widget, or in an embedded window that has it.
    static void pressWhereTheKeyboardIs(QWidget* shown, int key)
    {
        QWindow* keyboard = QGuiApplication::focusWindow();
        if (isEmbedded(keyboard, shown))
            QTest::keyClick(keyboard, Qt::Key(key));
        else if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    }

    // Waits for the focus to be on a control of the shown window and the
    // keyboard with the window (or a window embedded in it).
    static bool keyboardSettled(QWidget* shown)
    {
        return QTest::qWaitFor([shown] {
            QWidget* focus = QApplication::focusWidget();
            QWindow* keyboard = QGuiApplication::focusWindow();
            return focus && focus->window() == shown
                && (keyboard == shown->windowHandle() || isEmbedded(keyboard, shown));
        }, 5000);
    }

    // The stops the key reaches from where the focus is, one press after
    // the other, until the focus comes back to the first (at most limit
    // presses); *stuck tells where a press moved the focus nowhere.
    // atEachStop looks at each stop while it has the focus.
    static QList<QWidget*> walkRound(QWidget* shown, int key, int limit, QString* stuck,
                                     const std::function<void(QWidget*)>& atEachStop = nullptr)
    {
        QList<QWidget*> reached{focusedControl(QApplication::focusWidget())};
        if (atEachStop)
            atEachStop(reached.first());
        for (int i = 0; i < limit; ++i) {
            const QWidget* before = QApplication::focusWidget();
            pressWhereTheKeyboardIs(shown, key);
            if (!keyboardSettled(shown)) {
                QWidget* focus = QApplication::focusWidget();
                QWindow* keyboard = QGuiApplication::focusWindow();
                *stuck = QStringLiteral("after %1 the focus went to %2, the keyboard to %3")
                             .arg(describe(reached.last()), focus ? describe(focus) : QStringLiteral("nothing"),
                                  keyboard ? QString::fromLatin1(keyboard->metaObject()->className())
                                           : QStringLiteral("nothing"));
                break;
            }
            QWidget* focus = focusedControl(QApplication::focusWidget());
            if (focus == reached.first())
                return reached;
            if (QApplication::focusWidget() == before) {
                *stuck = QStringLiteral("the key moves the focus no more from %1").arg(describe(reached.last()));
                break;
            }
            if (atEachStop)
                atEachStop(focus);
            reached << focus;
        }
        if (stuck->isEmpty())
            *stuck = QStringLiteral("not back at the first stop after %1 presses").arg(limit);
        return reached;
    }

    // From the graph a click gave the focus, Tab and Shift+Tab go where they
    // go from it when the keyboard gave it, and it shows its focus: what is
    // wrong.
    static QStringList clickedGraphsNeighbours(QWidget* shown, ZWindowHost* host)
    {
        QStringList wrong;
        QWidget* graph = host->container();
        QWindow* embedded = host->embedded();
        for (const int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            const QString keyName = key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab");
            // where the key goes from the graph the keyboard gave the focus
            graph->setFocus(Qt::TabFocusReason);
            QTest::keyClick(graph, Qt::Key(key));
            QWidget* neighbour = focusedControl(QApplication::focusWidget());
            if (!keyboardSettled(shown) || neighbour == graph) {
                wrong << QStringLiteral("%1 did not leave %2").arg(keyName, describe(graph));
                continue;
            }
            // a click as the window system takes it: the keyboard to the
            // window clicked, the press and the release in it
            if (!clickEmbeddedWindow(embedded) ||
                !QTest::qWaitFor([graph] { return QApplication::focusWidget() == graph; }, 5000)) {
                wrong << QStringLiteral("a click gave %1 no focus").arg(describe(graph));
                continue;
            }
            if (!showsFocusFrame(graph))
                wrong << QStringLiteral("no focus shown on the clicked ") + describe(graph);
            pressWhereTheKeyboardIs(shown, key);
            QWidget* reached = keyboardSettled(shown) ? focusedControl(QApplication::focusWidget()) : nullptr;
            if (reached != neighbour)
                wrong << QStringLiteral("%1 from the clicked %2 went to %3 \"%4\", not to %5 \"%6\"")
                             .arg(keyName, describe(graph),
                                  reached ? describe(reached) : QStringLiteral("nothing"),
                                  reached ? stopName(reached) : QString(), describe(neighbour), stopName(neighbour));
        }
        return wrong;
    }

    // Every page of the tab bars the window shows, each bar's in turn (as
    // Ctrl+Tab or a click shows it), the window as it opened first (no bar);
    // *opened tells the page each bar showed.
    static QList<QPair<QTabBar*, int>> tabPages(QWidget* shown, QList<QPair<QPointer<QTabBar>, int>>* opened)
    {
        QList<QPair<QTabBar*, int>> pages{{nullptr, -1}};
        for (QTabBar* bar : shown->findChildren<QTabBar*>()) {
            if (bar->window() != shown || !bar->isVisible())
                continue;
            opened->append(qMakePair(QPointer<QTabBar>(bar), bar->currentIndex()));
            for (int i = 0; i < bar->count(); ++i) {
                if (i != bar->currentIndex() && bar->isTabEnabled(i))
                    pages.append(qMakePair(bar, i));
            }
        }
        return pages;
    }

    // Shows the page; its name for a message.
    static QString showPage(const QPair<QTabBar*, int>& page)
    {
        if (!page.first)
            return QString();
        page.first->setCurrentIndex(page.second);
        return QStringLiteral(" (page \"%1\")").arg(readable(page.first->tabText(page.second)));
    }

    static void showPagesAgain(const QList<QPair<QPointer<QTabBar>, int>>& opened)
    {
        for (const auto& bar : opened) {
            if (bar.first)
                bar.first->setCurrentIndex(bar.second);
        }
    }

    // The window as the event loop leaves it between a user's keys: what it
    // posted is done (a layout grown by new figures), and it has the size
    // its layouts ask for at least.
    static bool settled(QWidget* shown)
    {
        return QTest::qWaitFor([shown] {
            QCoreApplication::sendPostedEvents();
            return shown->width() >= shown->minimumWidth() && shown->height() >= shown->minimumHeight();
        }, 5000);
    }

    // Whether the graph shows that it has the focus: a frame about it.
    static bool showsFocusFrame(QWidget* graph)
    {
        QWidget* host = graph->parentWidget();
        const QImage look = host->grab().toImage();
        const QColor frame = host->palette().color(QPalette::Highlight);
        return look.pixelColor(0, look.height() / 2) == frame && look.pixelColor(look.width() / 2, 0) == frame;
    }

    // Tab round the window from where the focus is and Shift+Tab back, as
    // the window shows now: what is wrong (a stop without a name or out of
    // view as it has the focus, a control not reached, a graph that does
    // not show its focus).
    static QStringList tabRoundsOfPage(QWidget* shown)
    {
        QStringList wrong;
        const auto inView = [&wrong, shown](QWidget* stop) {
            const QString out = outOfView(stop, shown);
            if (!out.isEmpty())
                wrong << QStringLiteral("out of view with the focus: ") + out;
        };
        QString stuck;
        const QList<QWidget*> forth = walkRound(shown, Qt::Key_Tab, 400, &stuck, inView);
        if (!stuck.isEmpty())
            wrong << QStringLiteral("Tab: ") + stuck;
        QString stuckBack;
        QList<QWidget*> back = walkRound(shown, Qt::Key_Backtab, 400, &stuckBack, inView);
        if (!stuckBack.isEmpty())
            wrong << QStringLiteral("Shift+Tab: ") + stuckBack;
        if (stuck.isEmpty() && stuckBack.isEmpty()) {
            // backwards from the first stop: the others in reverse
            std::reverse(back.begin() + 1, back.end());
            if (back != forth)
                wrong << QStringLiteral("Shift+Tab does not retrace Tab");
        }
        for (QWidget* control : focusableControls(shown)) {
            if (control->isVisible() && control->isEnabled() && !forth.contains(control))
                wrong << QStringLiteral("not reached: ") + describe(control);
        }
        for (QWidget* stop : forth) {
            if (stopName(stop).isEmpty())
                wrong << QStringLiteral("no name: ") + describe(stop);
            if (QByteArray(stop->metaObject()->className()) == "QWindowContainer") {
                // the graph shows its focus: a frame about it
                stop->setFocus(Qt::TabFocusReason);
                if (!keyboardSettled(shown))
                    wrong << QStringLiteral("the focus given to %1 went elsewhere").arg(describe(stop));
                if (!showsFocusFrame(stop))
                    wrong << QStringLiteral("no focus shown on ") + describe(stop);
            }
        }
        if (!forth.isEmpty())
            forth.first()->setFocus(Qt::TabFocusReason);
        if (!wrong.isEmpty())
            qInfo().noquote() << QStringLiteral("stops:\n") + listed(forth);
        return wrong;
    }

    // Every stop with its name, for a message.
    static QString listed(const QList<QWidget*>& stops)
    {
        QStringList lines;
        for (QWidget* stop : stops)
            lines << describe(stop) + QStringLiteral(" \"%1\"").arg(stopName(stop));
        return lines.join(QLatin1Char('\n'));
    }

    // Opens the row's window and waits for it to have the keyboard. A page
    // whose device is not there has its controls disabled: they are
    // enabled as with the device.
    QWidget* openForKeys(const Opener& open)
    {
        QWidget* shown = open();
        if (!shown || !QTest::qWaitForWindowExposed(shown))
            return nullptr;
        auto* page = qobject_cast<QMainWindow*>(shown);
        if (page && page->centralWidget() && !page->centralWidget()->isEnabled()) {
            page->centralWidget()->setEnabled(true);
            for (QWidget* stop : focusableControls(shown)) {
                if (stop->isVisible() && stop->isEnabled()) {
                    stop->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
        shown->activateWindow();
        if (!QTest::qWaitForWindowActive(shown) || !keyboardSettled(shown))
            return nullptr;
        return shown;
    }

    // What a screen reader reads on a stop: its name, for a tab bar the
    // tab it is on.
    static QString stopName(QWidget* stop)
    {
        auto* bar = qobject_cast<QTabBar*>(stop);
        if (bar && spokenName(stop).isEmpty())
            return readable(bar->tabText(bar->currentIndex()));
        return spokenName(stop);
    }

    // The windows whose controls are checked, each opened as the user does.
    void addWindowRows()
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
        QTest::newRow("customized protocol data") << Opener([this] {
            if (!writtenProtocolWindow_) {
                writtenProtocol_ = std::make_unique<CustomizeProtocol::GeneralProtocol>(
                    CustomizeProtocol::Json::parse(kWrittenProtocol), nullptr);
                writtenProtocolWindow_ = new CustomizeProtocol::WidgetGeneralProtocol(writtenProtocol_.get(), nullptr);
                // as large as the data area of a main window on the screen
                ZScreenFit::resizeWithin(writtenProtocolWindow_, QSize(1000, 600));
            }
            writtenProtocolWindow_->show();
            return writtenProtocolWindow_.data();
        });
    }
private slots:
    void initTestCase()
    {
        // the language of this run, its translator installed before any
        // window is made, as the start-up does
        const QString language = qEnvironmentVariable(EmulatedScreen::kLanguageVariable);
        QSettings().setValue(QStringLiteral("Language"), language.isEmpty() ? QStringLiteral("English") : language);
        QCoreApplication::installTranslator(ZTranslatorManager::createInstance(this)->translator());
        // the serial terminal's list holds an item, as a user keeps one
        QSettings().setValue(QStringLiteral("SerialPort/MultiSend/hello/Content"), QStringLiteral("68 65 6c 6c 6f"));
        program_ = std::make_unique<ProgramRig>(this);
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        // every family's windows, without a device; the UWB tools shown
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Quenvira, 0));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 15));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 0));
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), this);
        QTRY_VERIFY(ModelViewManagers::me->currentManager());
        // the menu with its protocol choice as well
        ZHidedFeaturesManager::instance()->handleFeatureKey(MainWindow::kProtocolSelectorFeatureKey);
        if (EmulatedScreen::isRunAgain()) {
            // the window as large as the emulated screen has room for
            ZScreenFit::setScreenOverride(EmulatedScreen::screen(), EmulatedScreen::available());
            window()->resize(EmulatedScreen::available().width(),
                             EmulatedScreen::available().height() - EmulatedScreen::kTitleBar);
        } else {
            window()->resize(1580, 900);
        }
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    void cleanupTestCase()
    {
        delete writtenProtocolWindow_.data();
        writtenProtocol_.reset();
        program_.reset();
        ZScreenFit::setScreenOverride(QRect(), QRect());
    }

    // Where the focus rests as the program starts, and once the menu has
    // closed (the focus having been on the log level before): two presses
    // of an arrow key there change no stored setting.
    void focusRestsWhereArrowsChangeNothing_data()
    {
        QTest::addColumn<int>("closing");
        QTest::addColumn<int>("key");
        // first: the focus as the window got it
        QTest::newRow("at start, Down") << -1 << int(Qt::Key_Down);
        QTest::newRow("at start, Up") << -1 << int(Qt::Key_Up);
        const QList<QPair<const char*, int>> closings{{"Escape", CloseByEscape},
                                                     {"a click outside", CloseByClickOutside},
                                                     {"F10", CloseByF10}};
        const QList<QPair<const char*, int>> keys{{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"Right", Qt::Key_Right}};
        for (const auto& closing : closings) {
            for (const auto& key : keys)
                QTest::addRow("menu closed by %s, %s", closing.first, key.first) << closing.second << key.second;
        }
    }
    void focusRestsWhereArrowsChangeNothing()
    {
        QFETCH(int, closing);
        QFETCH(int, key);
        QMenu* menu = window()->mainMenu();
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        if (closing >= 0) {
            ZWidgetLogger::me->levelChoice()->setFocus(Qt::MouseFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), ZWidgetLogger::me->levelChoice());
            bool closed = false;
            const std::unique_ptr<QTimer> poll = whenMenuOpens([&](QMenu*) { closed = closeMenu(menu, closing); });
            poll->start();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            QTRY_VERIFY(!poll->isActive() && !menu->isVisible());
            QVERIFY2(closed, "the menu stayed open");
        }
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window());
        const QString rest = describe(QApplication::focusWidget());
        const QMap<QString, QVariant> before = settingsAndBoxes();
        pressTwice(key);
        const QStringList changed = changedBetween(before, settingsAndBoxes());
        QVERIFY2(changed.isEmpty(), qPrintable(rest + QStringLiteral(": ") + changed.join(QStringLiteral("; "))));
    }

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
                        missing << describe(widget) + QStringLiteral(" (%1)").arg(readable(action->text()));
                }
            }
        }
        // The actions that do not fit: their bar's overflow button is in the
        // round and opens them as a menu, the bar keeping its size.
        for (ZToolBar* bar : window()->findChildren<ZToolBar*>()) {
            const QList<QAction*> overflowed = bar->overflowedActions();
            if (!bar->isVisible() || overflowed.isEmpty())
                continue;
            QToolButton* more = bar->extensionButton();
            if (!reached.contains(more)) {
                for (QAction* action : overflowed)
                    missing << readable(action->text()) + QStringLiteral(" (overflowed, its button not reached)");
                continue;
            }
            const QSize size = bar->size();
            more->setFocus(Qt::TabFocusReason);
            QTest::keyClick(more, Qt::Key_Space);
            QTRY_VERIFY(bar->overflowMenu() && bar->overflowMenu()->isVisible());
            for (QAction* action : overflowed) {
                if (!action->isSeparator() && !bar->overflowMenu()->actions().contains(action))
                    missing << readable(action->text()) + QStringLiteral(" (not in the overflow menu)");
            }
            QCOMPARE(bar->size(), size);
            bar->overflowMenu()->close();
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The same on the screens the windows must fit, the bars holding fewer
    // of their actions: this program run again on each.
    void tabReachesEveryToolBarControlOnEachScreen_data()
    {
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("scale");
        QTest::newRow("1280x720, 144 dpi") << "144" << "" << "";
        QTest::newRow("1366x768 at 1.5x") << "" << "1366x768" << "1.5";
        QTest::newRow("3840x2160 at 2x") << "" << "3840x2160" << "2";
    }
    void tabReachesEveryToolBarControlOnEachScreen()
    {
        if (EmulatedScreen::isRunAgain())
            QSKIP("a run on another screen");
        QFETCH(QString, dpi);
        QFETCH(QString, screen);
        QFETCH(QString, scale);
        QString output;
        QVERIFY2(EmulatedScreen::runAgain({QStringLiteral("tabReachesEveryToolBarControl")}, QString(), dpi, screen,
                                          scale, &output),
                 qPrintable(output));
    }

    // Tab follows the reading order of the windows' layouts: each pair of
    // stops, named so, comes in this order in a Tab round from the first.
    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QStringList>("inOrder");
        // as it opens on a node, sized to its content after the reply
        const Opener settings([] {
            auto* page = static_cast<Pellaron::WidgetSetting*>(openSettingsPageWithAnchors());
            QTest::qWaitForWindowExposed(page);
            page->fitToContent();
            return page;
        });
        const Opener main([this] { return window(); });
        QTest::newRow("UWB settings: the system items before the anchor table")
            << settings << QStringList{"System ID", "System CH", "Tx Gain(dB)", "<", "Page", ">"};
        QTest::newRow("main window: the tool bars from the left")
            << main
            << QStringList{"Menu", "Data Recording", "Pellaron Setting", "DOP", "Firmware update", "Protocol file"};
    }
    void tabFollowsReadingOrder()
    {
        QFETCH(Opener, open);
        QFETCH(QStringList, inOrder);
        QWidget* shown = openForKeys(open);
        QVERIFY(shown);
        QString stuck;
        const QList<QWidget*> stops = walkRound(shown, Qt::Key_Tab, 400, &stuck);
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
        QStringList names;
        for (QWidget* stop : stops)
            names << stopName(stop);
        int at = -1;
        for (const QString& name : inOrder) {
            const int found = names.indexOf(name);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("\"%1\" not reached:\n").arg(name) + listed(stops)));
            QVERIFY2(found > at, qPrintable(QStringLiteral("\"%1\" comes too early:\n").arg(name) + listed(stops)));
            at = found;
        }
        closePage(shown);
    }

    // Every window lets the keyboard in and out: its first focus is on a
    // control (not on an embedded graph); on every page of its tab bars,
    // Tab walks every control it shows and comes back round, Shift+Tab
    // walks the same stops backwards, each stop has a name a screen reader
    // reads and is scrolled into view as it gets the focus; an embedded
    // graph is one such stop, Tab leaves it and it shows that it has the
    // focus; no button's text is cut.
    void tabWalksRoundEveryWindow_data()
    {
        addWindowRows();
        QTest::newRow("node frame window") << Opener([this] {
            static QPointer<QWidget> frames;
            if (!frames)
                frames = new Pellaron::WidgetNodeFrame2(Pellaron::WidgetNodeFrame2::kNodeSize, nullptr, nullptr);
            frames->resize(1200, 700);
            frames->show();
            return frames.data();
        });
        QTest::newRow("tag frame window") << Opener([this] {
            static QPointer<QWidget> frames;
            if (!frames)
                frames = new Pellaron::WidgetTagFrame0(nullptr, nullptr);
            frames->resize(1200, 700);
            frames->show();
            return frames.data();
        });
    }
    void tabWalksRoundEveryWindow()
    {
        QFETCH(Opener, open);
        if (QByteArray(QTest::currentDataTag()) == "menu")
            QSKIP("the menu's own keys: menuWalkChangesNothing");
        QWidget* shown = openForKeys(open);
        QVERIFY(shown);
        QWidget* first = QApplication::focusWidget();
        QVERIFY2(first != shown && QByteArray(first->metaObject()->className()) != "QWindowContainer",
                 qPrintable(QStringLiteral("first focus on ") + describe(first)));
        QList<QPair<QPointer<QTabBar>, int>> opened;
        const QList<QPair<QTabBar*, int>> pages = tabPages(shown, &opened);
        QStringList wrong;
        for (const auto& page : pages) {
            const QString onPage = showPage(page);
            // a page that took the focus away from a control of the window
            // gives it to one of its own
            if (!keyboardSettled(shown)) {
                wrong << QStringLiteral("the focus left the window") + onPage;
                break;
            }
            if (!settled(shown))
                wrong << QStringLiteral("the window smaller than its layouts") + onPage;
            for (const QString& found : tabRoundsOfPage(shown))
                wrong << found + onPage;
            for (const QString& cut : cutButtons(shown))
                wrong << cut + onPage;
            // nor at the least size the user can give the window
            const QSize size = shown->size();
            const QSize least = shown->minimumSizeHint().expandedTo(shown->minimumSize());
            shown->resize(least);
            if (!QTest::qWaitFor([&] { return shown->size() == least; }, 5000))
                wrong << QStringLiteral("no window %1 x %2").arg(least.width()).arg(least.height()) + onPage;
            for (const QString& cut : cutButtons(shown))
                wrong << cut + QStringLiteral(" (the window at its least size)") + onPage;
            shown->resize(size);
            settled(shown);
        }
        showPagesAgain(opened);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        closePage(shown);
    }

    // A click into an embedded graph gives it the focus as the keyboard
    // does: its frame shows, and Tab and Shift+Tab go on to the stops next
    // to it in the window's round, the keyboard back with the widgets (the
    // main window's 3-D view, the DOP map).
    void clickedGraphHandsTheFocusToItsNeighbours_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("main window") << Opener([this] { return window(); });
        QTest::newRow("DOP") << Opener([] {
            Pellaron::ProductHandle::me->dopAction()->trigger();
            return Pellaron::ProductHandle::me->dopWindow();
        });
    }
    void clickedGraphHandsTheFocusToItsNeighbours()
    {
        QFETCH(Opener, open);
        QWidget* shown = openForKeys(open);
        QVERIFY(shown);
        QList<QPair<QPointer<QTabBar>, int>> opened;
        QList<ZWindowHost*> clicked;
        QStringList wrong;
        for (const auto& page : tabPages(shown, &opened)) {
            showPage(page);
            QVERIFY(keyboardSettled(shown) && settled(shown));
            for (ZWindowHost* host : shown->findChildren<ZWindowHost*>()) {
                if (host->window() == shown && host->isVisible() && host->container()->isEnabled()
                    && !clicked.contains(host)) {
                    clicked << host;
                    wrong += clickedGraphsNeighbours(shown, host);
                }
            }
        }
        showPagesAgain(opened);
        QVERIFY(!clicked.isEmpty());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        closePage(shown);
    }

    // The same on the screens the windows must fit, in English and in
    // Chinese: this program run again on each, in each language.
    void tabWalksRoundEveryWindowOnEachScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("scale");
        for (const char* language : {"English", "Chinese"}) {
            QTest::addRow("%s, 1280x720, 144 dpi", language) << language << "144" << "" << "";
            QTest::addRow("%s, 1366x768 at 1.5x", language) << language << "" << "1366x768" << "1.5";
            QTest::addRow("%s, 1920x1080", language) << language << "" << "1920x1080" << "";
            QTest::addRow("%s, 3840x2160 at 2x", language) << language << "" << "3840x2160" << "2";
        }
    }
    void tabWalksRoundEveryWindowOnEachScreen()
    {
        if (EmulatedScreen::isRunAgain())
            QSKIP("a run on another screen");
        QFETCH(QString, language);
        QFETCH(QString, dpi);
        QFETCH(QString, screen);
        QFETCH(QString, scale);
        QString output;
        QVERIFY2(EmulatedScreen::runAgain({QStringLiteral("tabWalksRoundEveryWindow")}, language, dpi, screen, scale,
                                          &output),
                 qPrintable(output));
    }

    // F10 opens the menu; Tab (Down outside the boxes) walks every shown
    // entry, the settings' boxes in it included.
    void menuByKeyboard()
    {
        QStringList missing;
        walkMenu([&](QMenu* menu) {
            QSet<QAction*> active;
            QSet<QWidget*> focused;
            for (int i = 0; i < 60; ++i) {
                QTest::keyClick(menu->focusWidget() ? menu->focusWidget() : menu, Qt::Key_Tab);
                if (menu->activeAction())
                    active << menu->activeAction();
                focused << focusedControl(menu->focusWidget());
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
                    missing << readable(action->text());
                }
            }
        });
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // F10 opens the menu every time, however it was closed before: by
    // Escape, by choosing an entry, by a click outside it or by F10 again
    // (on an entry or in a box), each round pressed on at once where the
    // focus is then.
    void f10OpensTheMenuEveryTime_data()
    {
        QTest::addColumn<int>("closing");
        QTest::newRow("Escape") << int(CloseByEscape);
        QTest::newRow("an entry chosen") << int(CloseByEntry);
        QTest::newRow("a click outside") << int(CloseByClickOutside);
        QTest::newRow("F10 again") << int(CloseByF10);
        QTest::newRow("F10 again, in a box") << int(CloseByF10InABox);
    }
    void f10OpensTheMenuEveryTime()
    {
        QFETCH(int, closing);
        QMenu* menu = window()->mainMenu();
        // an entry that opens no window of its own, chosen an even number of times
        QAction* entry = window()->autoConnectAction();
        const bool entryChecked = entry->isChecked();
        QTRY_VERIFY(!menu->isVisible() && !window()->menuButton()->isDown());
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        // The focus comes to the main window a while after it is active (a
        // page closed just before may still hold it).
        if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window())
            window()->menuButton()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window());
        int opened = 0;
        int stayedOpen = 0;
        const std::unique_ptr<QTimer> poll = whenMenuOpens([&](QMenu*) {
            ++opened;
            if (!closeMenu(menu, closing, entry))
                ++stayedOpen;
        });
        const int rounds = 6;
        for (int round = 0; round < rounds; ++round) {
            poll->start();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : window(), Qt::Key_F10);
            QVERIFY2(QTest::qWaitFor([&] { return opened > round; }, 10000),
                     qPrintable(QStringLiteral("F10 number %1 did not open the menu").arg(round + 1)));
            QTRY_VERIFY(!menu->isVisible());
        }
        QCOMPARE(opened, rounds);
        QCOMPARE(stayedOpen, 0);
        QCOMPARE(entry->isChecked(), entryChecked);
    }

    // Walked twice round by one key, the menu stops at each entry and box
    // in turn, one step each press, round from the last to the first (or
    // back), the focus going to no other box on the way; nothing is stored
    // and no box changes.
    void menuWalkChangesNothing_data() { addMenuStepRows(); }
    void menuWalkChangesNothing()
    {
        QFETCH(int, key);
        QFETCH(int, step);
        const QList<QObject*> stops = menuStops();
        QVERIFY(stops.size() > 3);
        const QMap<QString, QVariant> before = settingsAndBoxes();
        QList<QObject*> walked;
        QStringList wrong;
        walkMenu([&](QMenu* menu) {
            FocusTrail trail;
            for (int i = 0; i <= 2 * stops.size(); ++i) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && (focus == menu || menu->isAncestorOf(focus)) ? focus : menu, Qt::Key(key));
                // what the press set going is done before the next, as between a user's presses
                QCoreApplication::processEvents();
                walked << menuPosition();
                for (QWidget* passed : trail.passedSinceLastLook()) {
                    if (passed != menu)
                        wrong << QStringLiteral("press %1: the focus passed %2 on its way to %3")
                                     .arg(i + 1)
                                     .arg(nameOf(focusedControl(passed)), nameOf(walked.last()));
                }
            }
        }, false);
        wrong += wrongMenuSteps(walked, stops, step, &TestKeyboardAccess::nameOf);
        wrong += changedBetween(before, settingsAndBoxes());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // No key pressed on a box the walk passes changes it or what is stored:
    // on each box of the menu (the protocol choice among them) in turn, the
    // key, then Down on from where the walk is.
    void passedMenuBoxesTakeNoKey_data() { addPassedBoxKeyRows(); }
    void passedMenuBoxesTakeNoKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QList<QWidget*> boxes;
        for (QObject* stop : menuStops()) {
            if (auto* box = qobject_cast<QWidget*>(stop))
                boxes << box;
        }
        QVERIFY(boxes.size() >= 4);
        const QMap<QString, QVariant> before = settingsAndBoxes();
        QStringList wrong;
        walkMenu([&](QMenu* menu) {
            for (QWidget* box : boxes) {
                for (int i = 0; i < 40 && menuPosition() != box; ++i) {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus && menu->isAncestorOf(focus) ? focus : menu, Qt::Key_Down);
                }
                if (menuPosition() != box) {
                    wrong << QStringLiteral("not reached: ") + nameOf(box);
                    continue;
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                if (QApplication::activePopupWidget() != menu)
                    wrong << QStringLiteral("the menu closed or covered on ") + nameOf(box);
            }
        });
        const QStringList changed = changedBetween(before, settingsAndBoxes());
        QVERIFY2(wrong.isEmpty() && changed.isEmpty(), qPrintable((wrong + changed).join(QLatin1Char('\n'))));
    }

    // A box of the menu is edited once entered (by Enter or F2): then the
    // arrows change it, Enter ends the edit and stores it, and the arrows
    // walk on.
    void menuBoxEditedOnceEntered_data()
    {
        QTest::addColumn<int>("enter");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("F2") << int(Qt::Key_F2);
    }
    void menuBoxEditedOnceEntered()
    {
        QFETCH(int, enter);
        SettingWidget* page = window()->settingWidget();
        QSpinBox* data = page->dataFpsBox();
        const int rate = data->value();
        QVERIFY(rate > SettingWidget::kMinimumFps);
        QObject* after = nullptr;
        walkMenu([&](QMenu* menu) {
            for (int i = 0; i < 30 && menuPosition() != data; ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(enter));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            after = menuPosition();
        }, false);
        QCOMPARE(data->value(), rate - 1);
        QCOMPARE(QSettings().value(SettingWidget::kDataRefreshFpsKey).toInt(), rate - 1);
        QCOMPARE(after, page->chartFpsBox());
        data->setValue(rate);
        emit data->editingFinished();
    }

    // Every window: each control the user can focus has a name, and no two
    // inputs of a window share one.
    void everyFocusableControlIsNamed_data() { addWindowRows(); }
    void everyFocusableControlIsNamed()
    {
        QFETCH(Opener, open);
        QWidget* shown = open();
        QVERIFY(shown);
        polishAll(shown);
        QStringList unnamed;
        QMap<QString, QStringList> inputsByName;
        for (QWidget* control : focusableControls(shown)) {
            if (!isInput(control))
                continue;
            const QString name = spokenName(control);
            if (name.isEmpty())
                unnamed << describe(control);
            else if (name == valueOf(control))
                unnamed << describe(control) + QStringLiteral(" named by its value \"%1\"").arg(name);
            else if (!qobject_cast<QAbstractButton*>(control) && !isTextPane(control))
                inputsByName[name] << describe(control);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        QStringList shared;
        for (auto it = inputsByName.cbegin(); it != inputsByName.cend(); ++it) {
            if (it.value().size() > 1)
                shared << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral("; "));
        }
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1Char('\n'))));
        closePage(shown);
    }

    // Tab moves on from every table and list of a window (the arrows move
    // within it), also with a cell chosen.
    void tabLeavesEveryTable_data() { addWindowRows(); }
    void tabLeavesEveryTable()
    {
        QFETCH(Opener, open);
        QWidget* shown = open();
        QVERIFY(shown);
        if (shown == window()->mainMenu())
            QSKIP("the menu holds no table");
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        shown->activateWindow();
        QStringList kept;
        for (QAbstractItemView* view : shown->findChildren<QAbstractItemView*>()) {
            if (view->window() != shown || !view->isVisibleTo(shown) || !(view->focusPolicy() & Qt::TabFocus))
                continue;
            if (view->model() && view->model()->rowCount() > 0 && view->model()->columnCount() > 0)
                view->setCurrentIndex(view->model()->index(0, 0));
            view->setFocus(Qt::TabFocusReason);
            QWidget* focus = QApplication::focusWidget();
            if (focus != view && !view->isAncestorOf(focus))
                continue; // a view that cannot take the focus now
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            if (focus == view || view->isAncestorOf(focus))
                kept << describe(view);
        }
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(QLatin1Char('\n'))));
        closePage(shown);
    }

    // A scroll area that holds controls is passed by Tab: they are its
    // stops. (One of labels only is a stop: tst_nodeframewindows.)
    void containersWithControlsAreNoTabStops_data() { addWindowRows(); }
    void containersWithControlsAreNoTabStops()
    {
        QFETCH(Opener, open);
        QWidget* shown = open();
        QVERIFY(shown);
        polishAll(shown);
        // The window settled as before a key reaches it: what it has posted
        // (a page rearranging itself, the areas following) is done, without
        // waiting for the window to become active.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
        const QList<QWidget*> controls = focusableControls(shown);
        QStringList stops;
        for (QWidget* control : controls) {
            if (!qobject_cast<QScrollArea*>(control))
                continue;
            for (QWidget* inside : controls) {
                if (inside != control && control->isAncestorOf(inside)) {
                    stops << describe(control) + QStringLiteral(" holding ") + describe(inside);
                    break;
                }
            }
        }
        QVERIFY2(stops.isEmpty(), qPrintable(stops.join(QLatin1Char('\n'))));
        closePage(shown);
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
            // The key goes where the focus is once the page is the active
            // window (it becomes so a while after it shows, later on a busy
            // machine).
            page->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(page));
            // the first control that takes the focus (a page whose device is
            // not there has its controls disabled: the page itself)
            QWidget* control = page;
            for (QWidget* candidate : focusableControls(page)) {
                if (candidate->isEnabled()) {
                    control = candidate;
                    break;
                }
            }
            control->setFocus();
            QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->window() == page,
                         qPrintable(page->windowTitle()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY2(!page->isVisible(), qPrintable(page->windowTitle()));
        }
        QTest::keyClick(window()->menuButton(), Qt::Key_Escape);
        QVERIFY(window()->isVisible());
    }
};

// The test environment first; the 96-dpi fonts of the other tests only where
// this run is not one with a large font or a scale.
int main(int argc, char** argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, !qEnvironmentVariableIsSet(EmulatedScreen::kDpiVariable)
                                          && !qEnvironmentVariableIsSet(EmulatedScreen::kScaleVariable));
    TestEnvironment::applyProgramIdentity();
    TestKeyboardAccess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyboardaccess_gl.moc"
