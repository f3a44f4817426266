// Every top-level window of the program fits a small screen: on a 1280 x 720
// screen (a 1920 x 1080 laptop at 150 %) with a panel, in English and in
// Chinese, with the desktop's usual font and with a large one (144 dpi), a
// window's minimum size lies within the screen's available area with room
// for its title bar, and it opens within that area. What cannot shrink
// scrolls.
//
// The fonts and the language are chosen before the program starts: the
// other languages and font sizes run this program again with them.
#include "app/mainwindow.h"
#include "app/productsmanager.h"
#include "app/protocolswitch.h"
#include "app/widgetcheckupdate.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "common/widgets/zscreenfit.h"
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
#include "products/pellaron/config/widgetwirelesssetting.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "products/pellaron/displays/widgetnodeframe0.h"
#include "products/pellaron/displays/widgetnodeframe2.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/quenvira/producthandle.h"
#include "products/quenvira/widgetsetting.h"
#include "programrig.h"
#include "testenvironment.h"

#include <QAction>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What the child runs tell: the language and the font's dpi of this run.
const char* const kLanguageVariable = "ZARVOLIN_TEST_LANGUAGE";
const char* const kDpiVariable = "QT_FONT_DPI";

// A 1280 x 720 screen (for a look at a larger one: ZARVOLIN_TEST_SCREEN,
// e.g. 1366x768) with a panel of 32 pixels at the top; a title bar takes up
// to 40 pixels of what is left.
QSize screenSize()
{
    const QStringList sides = qEnvironmentVariable("ZARVOLIN_TEST_SCREEN").split(QLatin1Char('x'));
    if (sides.size() == 2 && sides.at(0).toInt() > 0 && sides.at(1).toInt() > 0)
        return QSize(sides.at(0).toInt(), sides.at(1).toInt());
    return QSize(1280, 720);
}
const QRect kScreen(QPoint(0, 0), screenSize());
constexpr int kPanel = 32;
const QRect kAvailable(0, kPanel, kScreen.width(), kScreen.height() - kPanel);
constexpr int kTitleBar = 40;
const QSize kRoom(kAvailable.width(), kAvailable.height() - kTitleBar);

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

using Opener = std::function<QWidget*()>;

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestWindowsFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;
    QList<QWidget*> made_;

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
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        // every family's settings window, without a device
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Quenvira, 0));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 15));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 0));
        setCurrentProtocol(QStringLiteral("Zolta_Pellaron_Node_Frame2"), this);
        QTRY_VERIFY(ModelViewManagers::me->currentManager());
    }

    void cleanupTestCase()
    {
        qDeleteAll(made_);
        program_.reset();
        ZScreenFit::setScreenOverride(QRect(), QRect());
    }

    // Each window as the user opens it: its least size leaves room for a
    // title bar on the screen, and it opens within the available area.
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("main window") << Opener([this] {
            MainWindow* window = program_->window();
            window->resize(MainWindow::initialSize(kAvailable.size()));
            window->show();
            return window;
        });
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
        QTest::newRow("DOP") << Opener([] {
            Pellaron::ProductHandle::me->dopAction()->trigger();
            return Pellaron::ProductHandle::me->dopWindow();
        });
        QTest::newRow("DOP, editing the anchors") << Opener([] {
            Pellaron::ProductHandle::me->dopAction()->trigger();
            DopVisualization* window = Pellaron::ProductHandle::me->dopWindow();
            window->editButton()->setChecked(true);
            return window;
        });
        QTest::newRow("firmware update") << Opener([] {
            WidgetFirmwareUpdate::me->actionVisible()->trigger();
            return WidgetFirmwareUpdate::me;
        });
        QTest::newRow("IMU calibration") << Opener([] {
            auto* window = Pellaron::WidgetAHRSCalibration::createInstance(nullptr);
            window->actionVisible()->trigger();
            return window;
        });
        QTest::newRow("angle-of-arrival settings") << Opener([] {
            auto* window = Pellaron::AoaProductHandle::me->widgetSetting();
            window->actionVisible()->trigger();
            return window;
        });
        QTest::newRow("time-of-flight settings") << Opener([] {
            auto* window = Quenvira::ProductHandle::me->widgetSetting();
            window->actionVisible()->trigger();
            return window;
        });
        QTest::newRow("serial terminal") << Opener([] {
            ZUiSerialPortAssistant::me->actionVisible()->trigger();
            return ZUiSerialPortAssistant::me;
        });
        QTest::newRow("colour schemes") << Opener([this] {
            ZUiColorSchemeManager::createInstance(program_->window());
            ZUiColorSchemeManager::me->show();
            return ZUiColorSchemeManager::me;
        });
        QTest::newRow("layout settings") << Opener([] {
            ModelViewManagers::me->settingsAction()->trigger();
            return ModelViewManagers::me->currentManager()->viewManager();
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
    void windowFitsTheScreen()
    {
        QFETCH(Opener, open);
        QWidget* window = open();
        QVERIFY(window && window->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // the page rearranges itself after a moment
        QTest::qWait(400);
        const QSize least = leastSize(window);
        QVERIFY2(least.width() <= kRoom.width() && least.height() <= kRoom.height(),
                 qPrintable(QStringLiteral("least size %1, room %2").arg(describe(least), describe(kRoom))));
        QVERIFY2(window->width() <= kRoom.width() && window->height() <= kRoom.height(),
                 qPrintable(QStringLiteral("opened %1, room %2").arg(describe(window->size()), describe(kRoom))));
        // for a look at the windows: ZARVOLIN_TEST_SHOTS names a folder
        const QString shots = qEnvironmentVariable("ZARVOLIN_TEST_SHOTS");
        if (!shots.isEmpty()) {
            const QString language = qEnvironmentVariable(kLanguageVariable);
            const QString dpi = qEnvironmentVariable(kDpiVariable);
            const QString name = QStringLiteral("%1/%2x%3-%4-%5dpi-%6.png")
                                     .arg(shots)
                                     .arg(kScreen.width())
                                     .arg(kScreen.height())
                                     .arg(language.isEmpty() ? QStringLiteral("English") : language,
                                          dpi.isEmpty() ? QStringLiteral("96") : dpi,
                                          QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
            window->grab().save(name);
        }
        window->close();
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
    }
    void frameWindowsFitTheDataArea()
    {
        QFETCH(Opener, open);
        QWidget* window = open();
        const QSize least = leastSize(window);
        // the data area of a main window of initialSize, less the splitters
        // and frames of the window layout
        const int room = MainWindow::initialSize(kAvailable.size()).width() - 100;
        QVERIFY2(least.width() <= room, qPrintable(QStringLiteral("least width %1, room %2").arg(least.width()).arg(room)));
    }

    // The same in Chinese and with a large desktop font: this program run
    // again in that language or with that font.
    void otherLanguagesAndFonts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dpi");
        QTest::newRow("Chinese") << "Chinese" << "";
        QTest::newRow("144 dpi") << "" << "144";
        QTest::newRow("Chinese, 144 dpi") << "Chinese" << "144";
    }
    void otherLanguagesAndFonts()
    {
        if (qEnvironmentVariableIsSet(kLanguageVariable) || qEnvironmentVariableIsSet(kDpiVariable))
            QSKIP("a run in another language or font");
        QFETCH(QString, language);
        QFETCH(QString, dpi);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kLanguageVariable), language);
        if (!dpi.isEmpty())
            environment.insert(QString::fromLatin1(kDpiVariable), dpi);
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("windowFitsTheScreen"), QStringLiteral("frameWindowsFitTheDataArea")});
        QVERIFY(run.waitForStarted());
        QVERIFY(run.waitForFinished(300000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
    }
};

// The test environment first; the 96-dpi fonts of the other tests only where
// this run is not the one with the large font.
int main(int argc, char** argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, !qEnvironmentVariableIsSet(kDpiVariable));
    TestEnvironment::applyProgramIdentity();
    TestWindowsFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsfit_gl.moc"
