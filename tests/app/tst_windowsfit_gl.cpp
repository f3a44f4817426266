// Every top-level window of the program fits a small screen: on a 1280 x 720
// screen (a 1920 x 1080 laptop at 150 %) with a panel, in English and in
// Chinese, with the desktop's usual font and with a large one (144 dpi), a
// window's minimum size lies within the screen's available area with room
// for its title bar, and it opens within that area. What cannot shrink
// scrolls. A pop-up opens at the mouse cursor, within the area.
//
// The fonts and the language are chosen before the program starts: the
// other languages and font sizes run this program again with them.
#include "app/mainwindow.h"
#include "app/productsmanager.h"
#include "app/protocolswitch.h"
#include "app/widgetcheckupdate.h"
#include "ModelView/View/Container/chartcontainer.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "common/widgets/zcolorlabel.h"
#include "common/widgets/zflowlayout.h"
#include "common/widgets/zlabel.h"
#include "common/widgets/zmultipagewidget.h"
#include "common/widgets/zscreenfit.h"
#include "common/widgets/ztablewidget.h"
#include "common/widgets/ztoolbar.h"
#include "common/widgets/zvtoolbarwidget.h"
#include "common/zcolorschememanager.h"
#include "common/zpathlocal.h"
#include "common/ziconsmanager.h"
#include "common/ztranslatormanager.h"
#include "common/zuicolorschememanager.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "device_link/system/product.h"
#include "products/aoa/aoaproducthandle.h"
#include "products/aoa/aoawidgetsetting.h"
#include "products/aoa/widgetaoanodeframe0.h"
#include "products/pellaron/config/producthandle.h"
#include "products/pellaron/config/widgetahrscalibration.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/zcoordinateitem.h"
#include "products/pellaron/config/zcoordinatepagefactory.h"
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "products/pellaron/displays/protocolnmea0183manager.h"
#include "products/pellaron/displays/widgetanchorframe0.h"
#include "products/pellaron/displays/widgeterrorframe0.h"
#include "products/pellaron/displays/widgetnmea0183base.h"
#include "products/pellaron/displays/widgetnodeframe0.h"
#include "products/pellaron/displays/widgetnodeframe1.h"
#include "products/pellaron/displays/widgetnodeframe2.h"
#include "products/pellaron/displays/widgetnodeframe3.h"
#include "products/pellaron/displays/widgetnodeframe4.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/widgetsetting.h"
#include "emulatedscreen.h"
#include "graphlooktest.h"
#include "loopbackhttpserver.h"
#include "productwindows.h"
#include "programrig.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QSpinBox>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

// The controls of an open window that do its job or show its values.
using Picker = std::function<QList<QWidget*>(QWidget*)>;
Q_DECLARE_METATYPE(Picker)

namespace {

// What the child runs tell: the language, the font's dpi, the screen and
// its scale of this run.
using EmulatedScreen::kDpiVariable;
using EmulatedScreen::kLanguageVariable;
using EmulatedScreen::kScaleVariable;

// A 1280 x 720 screen (another: ZARVOLIN_TEST_SCREEN, e.g. 1366x768) with a
// panel of 32 pixels at the top; a title bar takes up to 40 pixels of what
// is left. Scaled (QT_SCALE_FACTOR) the program's pixels are larger: the
// screen holds fewer of them.
const QRect kScreen = EmulatedScreen::screen();
const QRect kAvailable = EmulatedScreen::available();
using EmulatedScreen::kTitleBar;
const QSize kRoom(kAvailable.width(), kAvailable.height() - kTitleBar);

// For a look at the windows in a dark scheme: ZARVOLIN_TEST_DARK.
bool dark()
{
    return qEnvironmentVariableIsSet("ZARVOLIN_TEST_DARK");
}

QString describe(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The least size the window's layouts let it have.
QSize leastSize(QWidget* window)
{
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    return window->minimumSizeHint().expandedTo(window->minimumSize());
}

// For a look at the windows: ZARVOLIN_TEST_SHOTS names a folder that gets
// a picture of each window.
void saveShot(QWidget* window)
{
    const QString shots = qEnvironmentVariable("ZARVOLIN_TEST_SHOTS");
    if (shots.isEmpty())
        return;
    const QString language = qEnvironmentVariable(kLanguageVariable);
    const QString dpi = qEnvironmentVariable(kDpiVariable);
    const QString scale = qEnvironmentVariable(kScaleVariable);
    const QString name = QStringLiteral("%1/%2x%3-%4-%5dpi%6-%7%8.png")
                             .arg(shots)
                             .arg(kScreen.width())
                             .arg(kScreen.height())
                             .arg(language.isEmpty() ? QStringLiteral("English") : language,
                                  dpi.isEmpty() ? QStringLiteral("96") : dpi,
                                  scale.isEmpty() ? QString() : QStringLiteral("-x") + scale,
                                  QString::fromLatin1(QTest::currentDataTag() ? QTest::currentDataTag()
                                                                              : QTest::currentTestFunction())
                                      .replace(' ', '_')
                                      .remove(','),
                                  dark() ? QStringLiteral("-dark") : QString());
    window->grab().save(name);
}

// Where the control stands beyond the room across of one of its ancestors
// up to the window (a scroll area's view, a pane, the window): "" when it
// lies within all of them. Up and down things may scroll; sideways nothing
// that does the window's job or shows a value may hide.
QString cutAcross(QWidget* control, QWidget* window)
{
    if (!control->isVisibleTo(window))
        return QStringLiteral("hidden");
    for (QWidget* ancestor = control->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const int left = control->mapTo(ancestor, QPoint(0, 0)).x();
        if (left < 0 || left + control->width() > ancestor->width())
            return QStringLiteral("%1 to %2 across, beyond %3 %4 wide")
                .arg(left)
                .arg(left + control->width())
                .arg(QString::fromLatin1(ancestor->metaObject()->className()))
                .arg(ancestor->width());
        if (ancestor == window)
            break;
    }
    return QString();
}

// A button's text as it reads: "&" marks a mnemonic, "&&" reads "&".
QString readable(const QString& text)
{
    return QString(text).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
}

// What a control is, for a message.
QString nameOf(const QWidget* control)
{
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(control->metaObject()->className()), text);
}

// The controls of a kind the window shows.
template <typename T>
QList<QWidget*> visibleOf(QWidget* window)
{
    QList<QWidget*> shown;
    for (T* control : window->findChildren<T*>()) {
        if (control->isVisibleTo(window))
            shown << control;
    }
    return shown;
}

// How much of the control the window shows, 0 to 1: the part within each of
// its ancestors up to the window (scroll areas' views among them).
double shownPart(QWidget* control, QWidget* window)
{
    if (!control->isVisibleTo(window) || control->width() <= 0 || control->height() <= 0)
        return 0;
    QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
    for (QWidget* ancestor = control->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        shown &= QRect(ancestor->mapTo(window, QPoint(0, 0)), ancestor->size());
        if (ancestor == window)
            break;
    }
    return double(shown.width()) * shown.height() / (double(control->width()) * control->height());
}

// The room the window takes on the screen with its frame.
QSize withFrame(const QSize& size, const QWidget* window)
{
    return size + ZScreenFit::frameExtent(window);
}


} // namespace


class TestWindowsFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;
    QList<QWidget*> made_;
    // A download server that has nothing: every firmware check fails.
    QTemporaryDir emptyServerRoot_;
    std::unique_ptr<LoopbackHttpServer> emptyServer_;

    // A window made here (not one of the program's own) goes at the end.
    template <typename T>
    T* keep(T* window)
    {
        made_ << window;
        return window;
    }

private slots:
    void initTestCase()
    {
        const QString language = qEnvironmentVariable(kLanguageVariable);
        QSettings().setValue(QStringLiteral("Language"), language.isEmpty() ? QStringLiteral("English") : language);
        ZScreenFit::setScreenOverride(kScreen, kAvailable);
        // the translator in the language of this run, as the start-up
        // installs it before any window is made
        QCoreApplication::installTranslator(ZTranslatorManager::createInstance(this)->translator());
        program_ = std::make_unique<ProgramRig>(this);
        if (dark())
            applyDarkScheme();
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        // every family's settings window, without a device
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Quenvira, 0));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 15));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 0));
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), this);
        QTRY_VERIFY(ModelViewManagers::me->currentManager());
        QVERIFY(emptyServerRoot_.isValid());
        emptyServer_ = std::make_unique<LoopbackHttpServer>(emptyServerRoot_.path());
        QVERIFY(emptyServer_->isListening());
        ZPathFtp::setBaseUrl(emptyServer_->baseUrl());
    }

    void cleanupTestCase()
    {
        qDeleteAll(made_);
        program_.reset();
        ZScreenFit::setScreenOverride(QRect(), QRect());
    }

    // The firmware window after a check that failed (while the program runs:
    // the main window's close ends the downloads): the failure's reason,
    // which holds the address of the release notes, a long text from
    // outside, does not widen the window past the screen.
    void firmwareWindowFitsAfterAFailedCheck()
    {
        WidgetFirmwareUpdate* window = WidgetFirmwareUpdate::me;
        // (the check the change of product started is over)
        QTRY_VERIFY(!window->isBusy());
        window->publicAction()->trigger();
        QVERIFY(window->firmwareFileName().isEmpty());
        const QString told = window->infoLabel()->text();
        QVERIFY2(told.contains(emptyServer_->baseUrl()), qPrintable(told));
        window->actionVisible()->trigger();
        fitsTheScreen(window);
    }

    // Each window as the user opens it, first as it first opens: no two of
    // its buttons share a name (as a screen reader reads it) unless their
    // texts do; a button with a text and no name of its own is named by
    // its text as it reads. The windows named here have those buttons.
    void buttonsCarryTheirOwnNames_data() { addOpenedWindowRows(); }
    void buttonsCarryTheirOwnNames()
    {
        static const QHash<QString, QStringList> kNamed{
            {QStringLiteral("DOP"),
             {"Edit Coordinates", "None", "Item", "Row", "Column", "Pdop", "Hdop", "Vdop", "Xdop", "Ydop"}},
            {QStringLiteral("time-of-flight settings"), {"UART", "CAN", "ACTIVE", "INQUIRE", "SHORT", "MEDIUM", "LONG"}},
        };
        QFETCH(Opener, open);
        QWidget* window = open();
        QVERIFY(window && window->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QMap<QString, QSet<QString>> textsByName;
        QStringList wrong;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->window() != window)
                continue;
            button->ensurePolished();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible);
            const QString name = accessible->text(QAccessible::Name);
            const QString text = readable(button->text());
            textsByName[name] << text;
            if (button->accessibleName().isEmpty() && !text.isEmpty() && name != text)
                wrong << QStringLiteral("%1 named \"%2\"").arg(nameOf(button), name);
        }
        for (auto it = textsByName.cbegin(); it != textsByName.cend(); ++it) {
            if (it.value().size() > 1)
                wrong << QStringLiteral("\"%1\" names buttons \"%2\"")
                             .arg(it.key(), QStringList(it.value().values()).join(QStringLiteral("\", \"")));
        }
        for (const QString& name : kNamed.value(QString::fromLatin1(QTest::currentDataTag()))) {
            if (!textsByName.contains(name))
                wrong << QStringLiteral("no button named \"%1\"").arg(name);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        window->close();
    }

    // Each window as the user opens it: its least size leaves room for a
    // title bar on the screen, and it opens within the available area.
    void windowFitsTheScreen_data() { addOpenedWindowRows(); }
    void windowFitsTheScreen()
    {
        QFETCH(Opener, open);
        QWidget* window = open();
        QVERIFY(window && window->isWindow());
        fitsTheScreen(window);
    }

private:
    // The window, opened: its least size leaves room for a title bar on the
    // screen, it stands within the available area, and nothing in it is
    // wider than it. It is closed afterwards.
    void fitsTheScreen(QWidget* window)
    {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // the page rearranges itself after a moment
        QTest::qWait(400);
        const QSize least = leastSize(window);
        QVERIFY2(least.width() <= kRoom.width() && least.height() <= kRoom.height(),
                 qPrintable(QStringLiteral("least size %1, room %2").arg(describe(least), describe(kRoom))));
        QVERIFY2(window->width() <= kRoom.width() && window->height() <= kRoom.height(),
                 qPrintable(QStringLiteral("opened %1, room %2").arg(describe(window->size()), describe(kRoom))));
        // with the borders of its frame as well
        const QSize framed = withFrame(window->size().expandedTo(least), window);
        QVERIFY2(framed.width() <= kAvailable.width() && framed.height() <= kAvailable.height(),
                 qPrintable(QStringLiteral("framed %1, available %2").arg(describe(framed), describe(kAvailable.size()))));
        // and so on the screen's device pixels
        const QSize device = EmulatedScreen::onDevice(QRect(QPoint(0, 0), framed)).size();
        const QSize deviceRoom = EmulatedScreen::deviceAvailable().size();
        QVERIFY2(device.width() <= deviceRoom.width() && device.height() <= deviceRoom.height(),
                 qPrintable(QStringLiteral("framed %1 device pixels, available %2")
                                .arg(describe(device), describe(deviceRoom))));
        // Nothing wider than the window within it: what does not fit
        // scrolls or wraps (a layout's minimum may be set aside by a size
        // of its own).
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->isVisibleTo(window) && !child->isWindow() && child->parentWidget() == window)
                QVERIFY2(child->geometry().right() <= window->width() + 1,
                         qPrintable(QStringLiteral("%1 %2 reaches %3 in a window %4 wide")
                                        .arg(QString::fromLatin1(child->metaObject()->className()),
                                             child->objectName())
                                        .arg(child->geometry().right())
                                        .arg(window->width())));
        }
        saveShot(window);
        window->close();
    }

    // The windows as the user opens them, a row each.
    void addOpenedWindowRows()
    {
        QTest::addColumn<Opener>("open");
        // The main window with each family's tool bar items.
        const QList<QPair<const char*, QPair<ProductType, int>>> products{
            {"main window", {ProductType::Pellaron, 0}},
            {"main window, angle of arrival", {ProductType::Pellaron, 15}},
            {"main window, time of flight", {ProductType::Quenvira, 0}}};
        for (const auto& product : products) {
            QTest::newRow(product.first) << Opener([this, product]() -> QWidget* {
                if (!ProductsManager::me->setCurrentProduct(product.second.first, product.second.second))
                    return nullptr;
                MainWindow* window = program_->window();
                window->resize(MainWindow::initialSize(kAvailable.size()));
                window->show();
                return window;
            });
        }
        QTest::newRow("UWB settings") << Opener([] {
            Pellaron::WidgetSetting* page = Pellaron::ProductHandle::me->widgetSetting();
            page->actionVisible()->trigger();
            return page;
        });
        QTest::newRow("UWB settings, wireless setting") << Opener([] {
            Pellaron::WidgetSetting* page = Pellaron::ProductHandle::me->widgetSetting();
            page->actionVisible()->trigger();
            // as the node's reply that it runs the wireless-setting mode does
            page->wirelessView()->setVisible(true);
            return page;
        });
        addProductWindowRows();
        QTest::newRow("DOP, editing the anchors") << Opener([] {
            Pellaron::ProductHandle::me->dopAction()->trigger();
            DopVisualization* window = Pellaron::ProductHandle::me->dopWindow();
            window->editButton()->setChecked(true);
            return window;
        });
        QTest::newRow("colour schemes") << Opener([this] {
            ZUiColorSchemeManager::createInstance(program_->window());
            ZUiColorSchemeManager::me->show();
            return ZUiColorSchemeManager::me;
        });
        QTest::newRow("software update") << Opener([this] {
            WidgetCheckUpdate* window = program_->window()->checkUpdateWindow();
            window->show();
            return window;
        });
        QTest::newRow("data transmission") << Opener([this] {
            auto* window = keep(new Pellaron::WidgetNodeFrame0(Pellaron::WidgetNodeFrame0::kNodeSize, nullptr, nullptr));
            window->actionVisible()->trigger();
            return window;
        });
    }

private slots:
    // The controls that do each window's job, and the values it shows,
    // stand in view as the window opens: none beyond the window's or a
    // pane's right edge, none behind a sideways scroll.
    void jobControlsInView_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<Picker>("controls");
        QTest::newRow("colour schemes") << Opener([this] {
            ZUiColorSchemeManager::createInstance(program_->window());
            ZUiColorSchemeManager::me->show();
            return ZUiColorSchemeManager::me;
        }) << Picker([](QWidget*) {
            ZUiColorSchemeManager* window = ZUiColorSchemeManager::me;
            QList<QWidget*> controls{window->deleteButton(), window->copyButton(), window->schemeList(),
                                     window->applyButton()};
            for (ZColorLabel* swatch : window->swatches())
                controls << swatch;
            return controls;
        });
        QTest::newRow("angle-of-arrival settings") << Opener([] {
            auto* window = Pellaron::AoaProductHandle::me->widgetSetting();
            window->actionVisible()->trigger();
            return window;
        }) << Picker([](QWidget*) {
            auto* window = Pellaron::AoaProductHandle::me->widgetSetting();
            return QList<QWidget*>{window->readButton(), window->writeButton(), window->restartButton()};
        });
        QTest::newRow("time-of-flight settings") << Opener([] {
            auto* window = Quenvira::ProductHandle::me->widgetSetting();
            window->actionVisible()->trigger();
            return window;
        }) << Picker([](QWidget*) {
            auto* window = Quenvira::ProductHandle::me->widgetSetting();
            QList<QWidget*> controls{window->readButton(), window->writeButton()};
            for (QButtonGroup* group : {window->interfaceGroup(), window->outputGroup(), window->rangeGroup()})
                for (QAbstractButton* button : group->buttons()) {
                    if (button->isVisibleTo(window))
                        controls << button;
                }
            return controls;
        });
        QTest::newRow("UWB settings") << Opener(openSettingsPageWithAnchors) << Picker([](QWidget* window) {
            auto* page = static_cast<Pellaron::WidgetSetting*>(window);
            ZMultiPageWidget* pages = page->coordinateItem()->pageWidget();
            QList<QWidget*> controls{page->readButton(),     page->writeButton(),      page->restartButton(),
                                     pages->previousButton(), pages->nextButton(), pages->pages().value(0)};
            return controls + visibleOf<QComboBox>(window);
        });
        QTest::newRow("UWB settings, wireless setting") << Opener([] {
            Pellaron::WidgetSetting* page = Pellaron::ProductHandle::me->widgetSetting();
            page->actionVisible()->trigger();
            page->wirelessView()->setVisible(true);
            return page;
        }) << Picker([](QWidget* window) { return visibleOf<QComboBox>(window) + visibleOf<QAbstractSpinBox>(window); });
        // the header values of the frame windows at the window's least
        // width, as a narrow data area holds them
        const QList<QPair<const char*, std::function<QWidget*()>>> frames{
            {"node frame 2",
             [] { return new Pellaron::WidgetNodeFrame2(Pellaron::WidgetNodeFrame2::kNodeSize, nullptr, nullptr); }},
            {"angle of arrival", [] {
                 return new Pellaron::WidgetAoaNodeFrame0(Pellaron::WidgetAoaNodeFrame0::kNodeSize, nullptr, nullptr);
             }}};
        for (const auto& frame : frames) {
            QTest::newRow(frame.first) << Opener([this, frame] {
                QWidget* window = keep(frame.second());
                const QSize least = leastSize(window);
                window->resize(least.width(), qMax(least.height(), kRoom.height() / 2));
                window->show();
                return window;
            }) << Picker([](QWidget* window) { return visibleOf<ZLabel>(window); });
        }
    }
    void jobControlsInView()
    {
        QFETCH(Opener, open);
        QFETCH(Picker, controls);
        QWidget* window = open();
        QVERIFY(window && window->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // the page rearranges itself after a moment
        QTest::qWait(400);
        const QList<QWidget*> picked = controls(window);
        QVERIFY(!picked.isEmpty());
        for (QWidget* control : picked) {
            QVERIFY(control);
            const QString cut = cutAcross(control, window);
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(nameOf(control), cut)));
            // a box as high as its text needs (an underscore stays in view)
            if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control))
                QVERIFY2(control->height() >= control->sizeHint().height(),
                         qPrintable(QStringLiteral("%1 %2 high of %3")
                                        .arg(nameOf(control))
                                        .arg(control->height())
                                        .arg(control->sizeHint().height())));
            // a table shows all its columns without a sideways scroll
            if (auto* table = qobject_cast<QAbstractItemView*>(control))
                QVERIFY2(table->horizontalScrollBar()->maximum() == 0,
                         qPrintable(QStringLiteral("%1 scrolls sideways by %2")
                                        .arg(nameOf(control))
                                        .arg(table->horizontalScrollBar()->maximum())));
        }
        saveShot(window);
        window->close();
    }

    // The UWB settings page: the anchor table stands beside the items
    // wherever the screen has the room for both, and the bar below the table
    // ("<", the group, ">") stands whole in view as the page opens. A tool
    // button that shows its icon alone tells its text as its tool tip.
    void anchorTableInView()
    {
        auto* page = static_cast<Pellaron::WidgetSetting*>(openSettingsPageWithAnchors());
        QVERIFY(QTest::qWaitForWindowExposed(page));
        ZMultiPageWidget* pages = page->coordinateItem()->pageWidget();
        const auto problem = [page, pages]() -> QString {
            for (QWidget* control : {static_cast<QWidget*>(pages->previousButton()),
                                     static_cast<QWidget*>(pages->cmbPage()),
                                     static_cast<QWidget*>(pages->nextButton())}) {
                const double part = shownPart(control, page);
                if (part < 1)
                    return QStringLiteral("%1 %2 % in view").arg(nameOf(control)).arg(qRound(100 * part));
            }
            QWidget* items = page->itemRow();
            QWidget* table = page->coordinateColumn();
            const QPoint itemsEnd = items->mapTo(page, QPoint(items->width(), items->height()));
            const int room = ZScreenFit::largestSize(page).width();
            if (table->mapTo(page, QPoint(0, 0)).y() >= itemsEnd.y()
                && itemsEnd.x() + table->minimumSizeHint().width() <= room)
                return QStringLiteral("the table below the items, though %1 across of %2 are free beside them")
                    .arg(room - itemsEnd.x())
                    .arg(room);
            for (QToolButton* button : page->verticalToolBar()->toolButtons()) {
                if (button->isVisibleTo(page) && button->toolButtonStyle() == Qt::ToolButtonIconOnly
                    && button->toolTip().isEmpty())
                    return QStringLiteral("%1 with neither text nor tool tip").arg(nameOf(button));
            }
            return QString();
        };
        QString found;
        QTRY_VERIFY2_WITH_TIMEOUT((found = problem()).isEmpty(), qPrintable(found), 10000);
        saveShot(page);
        page->close();
    }

    // The frame windows in the main window's data area: the node frame
    // window and the angle-of-arrival window leave room for the main
    // window's own parts at 1280 pixels, their rows scrolling or wrapping.
    void frameWindowsFitTheDataArea_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("node frame 2") << Opener([this] {
            return keep(new Pellaron::WidgetNodeFrame2(Pellaron::WidgetNodeFrame2::kNodeSize, nullptr, nullptr));
        });
        QTest::newRow("angle of arrival") << Opener([this] {
            return keep(
                new Pellaron::WidgetAoaNodeFrame0(Pellaron::WidgetAoaNodeFrame0::kNodeSize, nullptr, nullptr));
        });
        QTest::newRow("node frame 1") << Opener([this] {
            return keep(new Pellaron::WidgetNodeFrame1(Pellaron::WidgetNodeFrame1::kNodeSize, nullptr, nullptr));
        });
        QTest::newRow("node frame 3") << Opener([this] {
            return keep(new Pellaron::WidgetNodeFrame3(Pellaron::WidgetNodeFrame3::kNodeSize, nullptr, nullptr));
        });
        QTest::newRow("node frame 4") << Opener([this] {
            return keep(new Pellaron::WidgetNodeFrame4(Pellaron::WidgetNodeFrame4::kNodeSize, nullptr, nullptr));
        });
        QTest::newRow("anchor frame 0") << Opener([this] {
            return keep(new Pellaron::WidgetAnchorFrame0(Pellaron::WidgetAnchorFrame0::kNodeSize, nullptr, nullptr));
        });
        QTest::newRow("NMEA GPGGA") << Opener([this] {
            return keep(new Pellaron::WidgetNmea0183Base(nullptr, nullptr, Pellaron::ProtocolNmea0183Manager::kGpggaNames,
                                                         nullptr));
        });
    }
    void frameWindowsFitTheDataArea()
    {
        QFETCH(Opener, open);
        QWidget* window = open();
        const QSize least = leastSize(window);
        // the data area of a main window as wide as the screen has room
        // for, less the splitters and frames of the window layout
        const int room = kRoom.width() - 100;
        QVERIFY2(least.width() <= room, qPrintable(QStringLiteral("least width %1, room %2").arg(least.width()).arg(room)));
        // a frame window's tiles: every line of a tile of the default size
        // lies within the tile, whole, and within the tiles' column, with
        // the window at its least width
        auto* frames = qobject_cast<Pellaron::WidgetNodeFrameCommon*>(window);
        if (!frames)
            return;
        QWidget* tile = frames->makeProbeTile();
        frames->flowLayout()->addWidget(tile);
        tile->setFixedSize(frames->nodeWidthSpinBox()->value(), frames->nodeHeightSpinBox()->value());
        window->resize(least.width(), qMax(least.height(), 2 * tile->height()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QWidget* view = frames->tilesArea()->viewport();
        QTRY_VERIFY(tile->isVisible() && view->rect().contains(QRect(tile->mapTo(view, QPoint(0, 0)), QSize(1, 1))));
        QVERIFY2(frames->tilesArea()->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("the tiles scroll sideways by %1")
                                .arg(frames->tilesArea()->horizontalScrollBar()->maximum())));
        for (QLabel* label : tile->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(tile) || label->text().isEmpty())
                continue;
            const QRect inTile(label->mapTo(tile, QPoint(0, 0)), label->size());
            QVERIFY2(tile->rect().contains(inTile),
                     qPrintable(QStringLiteral("\"%1\" at %2,%3 %4 in a tile %5")
                                    .arg(label->text())
                                    .arg(inTile.x())
                                    .arg(inTile.y())
                                    .arg(describe(inTile.size()), describe(tile->size()))));
            // across: the tiles may scroll up and down
            const QRect shown(label->mapTo(view, QPoint(0, 0)), label->size());
            QVERIFY2(shown.left() >= 0 && shown.right() < view->width()
                         && label->width() >= label->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("\"%1\" at %2,%3 %4, %5 wide, the view %6")
                                    .arg(label->text())
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(describe(shown.size()))
                                    .arg(label->minimumSizeHint().width())
                                    .arg(describe(view->size()))));
        }
        saveShot(window);
        window->close();
    }

    // The pop-ups that open at the mouse cursor open there where they fit,
    // and are moved onto the screen's available area where they would reach
    // past its edge or over the panel: the charts' "Plot settings", the
    // error window, a table's row menu, with the pointer in the
    // middle of the screen, in its bottom right corner and on the panel.
    void popupsOpenOnTheScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QPointF>("pointer"); // on the screen, 0 to 1 each way
        const QList<QPair<const char*, Opener>> popups{
            {"plot settings", [this]() -> QWidget* {
                 program_->window()->show();
                 // the chart whose pop-up is the largest
                 ChartContainer* largest = nullptr;
                 const auto area = [](ChartContainer* chart) {
                     const QSize size = chart->plotSettings()->sizeHint();
                     return size.width() * size.height();
                 };
                 for (QWidget* widget : QApplication::allWidgets()) {
                     auto* chart = qobject_cast<ChartContainer*>(widget);
                     if (chart && chart->plotSettingsButton() && (!largest || area(chart) > area(largest)))
                         largest = chart;
                 }
                 if (!largest)
                     return nullptr;
                 largest->plotSettingsButton()->click();
                 return largest->plotSettings();
             }},
            {"error info", [this]() -> QWidget* {
                 static Pellaron::WidgetErrorFrame0* window = keep(new Pellaron::WidgetErrorFrame0(nullptr));
                 window->actionVisible()->trigger();
                 return window;
             }},
            {"table row menu", [this]() -> QWidget* {
                 static ZTableWidget* table = keep(new ZTableWidget(nullptr, 3, 3));
                 table->show();
                 // as a right click asks for it
                 QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(1, 1), QCursor::pos());
                 QApplication::sendEvent(table->viewport(), &click);
                 return table->contextMenu();
             }}};
        const QList<QPair<const char*, QPointF>> pointers{
            {"middle", {0.5, 0.5}}, {"bottom right", {1, 1}}, {"on the panel", {0, 0}}};
        for (const auto& popup : popups) {
            for (const auto& pointer : pointers)
                QTest::addRow("%s, %s", popup.first, pointer.first) << popup.second << pointer.second;
        }
    }
    void popupsOpenOnTheScreen()
    {
        QFETCH(Opener, open);
        QFETCH(QPointF, pointer);
        // where the test's own display reaches (a screen emulated larger
        // than it is only partly under the pointer)
        const QRect reach = kScreen & QGuiApplication::primaryScreen()->geometry();
        QCursor::setPos(reach.left() + qRound(pointer.x() * (reach.width() - 1)),
                        reach.top() + qRound(pointer.y() * (reach.height() - 1)));
        const QPoint at = QCursor::pos();
        QWidget* popup = open();
        QVERIFY(popup);
        const auto close = qScopeGuard([popup] { popup->hide(); });
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // on the screen's device pixels
        const QRect placed = popup->frameGeometry();
        QVERIFY2(EmulatedScreen::deviceAvailable().contains(EmulatedScreen::onDevice(placed)),
                 qPrintable(QStringLiteral("%1,%2 %3 on an area %4,%5 %6")
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(describe(placed.size()))
                                .arg(kAvailable.x())
                                .arg(kAvailable.y())
                                .arg(describe(kAvailable.size()))));
        if (kAvailable.contains(QRect(at, placed.size())))
            QVERIFY2((placed.topLeft() - at).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("at %1,%2 with the pointer at %3,%4")
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(at.x())
                                    .arg(at.y())));
        saveShot(popup);
    }

    // A tool bar narrower than its actions (the wireless view's on a small
    // screen): its extension button lies within the bar, is as large as a
    // line of its font, and its arrows stand out from the button in a light
    // and in a dark scheme.
    void overflowButtonIsSeen_data()
    {
        QTest::addColumn<bool>("inDark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void overflowButtonIsSeen()
    {
        QFETCH(bool, inDark);
        if (inDark)
            applyDarkScheme();
        else
            ZColorSchemeManager::me->applyColorScheme(QStringLiteral("PaperLike"));
        const auto restore = qScopeGuard([] {
            if (!dark())
                ZColorSchemeManager::me->applyColorScheme(QStringLiteral("PaperLike"));
        });
        ZToolBar bar;
        bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (const char* text : {"Find all Nodes", "Restart all Tags", "Restart all Nodes", "Wireless Firmware Update"})
            bar.addAction(ZIconsManager::schemeIcon(EIconGeneral::kRestart), QString::fromLatin1(text));
        bar.resize(bar.sizeHint().width() / 2, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QToolButton* more = bar.extensionButton();
        QVERIFY(more);
        QTRY_VERIFY(more->isVisible());
        QVERIFY2(bar.rect().contains(more->geometry()), qPrintable(describe(more->size())));
        const int line = bar.fontMetrics().height();
        QVERIFY2(more->width() >= line && more->height() >= line, qPrintable(describe(more->size())));
        // the pixels that stand out from the button's background by a
        // contrast of 3 or more
        const QImage picture = more->grab().toImage();
        const QColor background = picture.pixelColor(1, picture.height() / 2);
        const auto luminance = [](const QColor& color) {
            const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
        };
        const double ground = luminance(background);
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const double l = luminance(picture.pixelColor(x, y));
                if ((qMax(l, ground) + 0.05) / (qMin(l, ground) + 0.05) >= 3)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(drawn.width() >= line / 2 && drawn.height() >= line / 2,
                 qPrintable(QStringLiteral("arrows %1 on %2, a line %3 high")
                                .arg(describe(drawn.size()), background.name())
                                .arg(line)));
    }

    // The same in Chinese and with a large desktop font: this program run
    // again in that language or with that font.
    void otherLanguagesAndFonts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("scale");
        QTest::newRow("Chinese") << "Chinese" << "" << "" << "";
        QTest::newRow("144 dpi") << "" << "144" << "" << "";
        QTest::newRow("Chinese, 144 dpi") << "Chinese" << "144" << "" << "";
        // a 1366 x 768 screen at 150 %
        QTest::newRow("1.5x") << "" << "" << "1366x768" << "1.5";
        QTest::newRow("Chinese, 1.5x") << "Chinese" << "" << "1366x768" << "1.5";
        // a 3840 x 2160 screen at 200 %
        QTest::newRow("2x") << "" << "" << "3840x2160" << "2";
        QTest::newRow("Chinese, 2x") << "Chinese" << "" << "3840x2160" << "2";
        // a 1920 x 1080 screen at 100 %
        QTest::newRow("1920x1080") << "" << "" << "1920x1080" << "";
        QTest::newRow("Chinese, 1920x1080") << "Chinese" << "" << "1920x1080" << "";
    }
    void otherLanguagesAndFonts()
    {
        if (EmulatedScreen::isRunAgain())
            QSKIP("a run in another language or font");
        QFETCH(QString, language);
        QFETCH(QString, dpi);
        QFETCH(QString, screen);
        QFETCH(QString, scale);
        QString output;
        QVERIFY2(EmulatedScreen::runAgain({QStringLiteral("firmwareWindowFitsAfterAFailedCheck"),
                                           QStringLiteral("windowFitsTheScreen"), QStringLiteral("jobControlsInView"),
                                           QStringLiteral("frameWindowsFitTheDataArea"),
                                           QStringLiteral("anchorTableInView"), QStringLiteral("popupsOpenOnTheScreen")},
                                          language, dpi, screen, scale, &output),
                 qPrintable(output));
    }
};

// The test environment first; the 96-dpi fonts of the other tests only where
// this run is not the one with the large font.
int main(int argc, char** argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, !qEnvironmentVariableIsSet(kDpiVariable) && !qEnvironmentVariableIsSet(kScaleVariable));
    TestEnvironment::applyProgramIdentity();
    TestWindowsFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsfit_gl.moc"
