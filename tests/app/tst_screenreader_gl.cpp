// The program read by a screen reader that asks everything a reader can ask
// where an offset or an index lies at or past an end (see
// ScreenReader::Asking::Everything): the text before, at and after every
// offset of every field by every boundary, and the cells, headers, rows and
// columns past the end of every list, table and tree view, while an
// angle-of-arrival node streams to the main window; the main window and each
// product window in turn. CTest runs it in English and again in Chinese
// (ZARVOLIN_TEST_LANGUAGE). Every question is answered, and the program
// closes normally after.
#include "productwindows.h"
#include "programrig.h"

#include "ModelView/View/Resource/dataresource.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "app/mainwindow.h"
#include "app/productsmanager.h"
#include "common/ztranslatormanager.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/system/pellaronrole.h"
#include "device_link/system/widgetsysteminfo.h"
#include "emulatedscreen.h"
#include "products/aoa/widgetaoanodeframe0.h"
#include "scriptabledevice.h"
#include "screenreader.h"

#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace Pellaron;

namespace {

const QString kNodeFrame = QStringLiteral("Zolta_Pellaron_AOA_Node_Frame0");

// The node window of the current data view.
WidgetAoaNodeFrame0* nodeWindow()
{
    ModelViewManager* current = ModelViewManagers::me->currentManager();
    auto* resource = current ? qobject_cast<DataResource*>(
                                   current->viewManager()->resource(ResourceType::Data, kNodeFrame + "data"))
                             : nullptr;
    return resource ? qobject_cast<WidgetAoaNodeFrame0*>(resource->dataWidget()) : nullptr;
}

} // namespace

class TestScreenReaderEverything : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramRig> program_;
    std::unique_ptr<ScriptableDevice> device_;
    quint32 streamTime_ = 0;

private slots:
    void initTestCase()
    {
        // the language of this run, its translator installed before any
        // window is made, as the start-up does
        const QString language = qEnvironmentVariable(EmulatedScreen::kLanguageVariable);
        QSettings().setValue(QStringLiteral("Language"), language.isEmpty() ? QStringLiteral("English") : language);
        QCoreApplication::installTranslator(ZTranslatorManager::createInstance(this)->translator());
        QSettings().setValue(MainWindow::kIs3DEnabledKey, false);
        program_ = std::make_unique<ProgramRig>(this);
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        // every family's windows
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Quenvira, 0));
        QVERIFY(ProductsManager::me->setCurrentProduct(ProductType::Pellaron, 0));
        program_->window()->resize(1500, 950);
        program_->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(program_->window()));

        // six nodes, 20 frames a second
        device_ = std::make_unique<ScriptableDevice>(kRoleAnchor, 2);
        device_->becomeAngleOfArrivalNode(15);
        device_->setStream(50, [this] {
            streamTime_ += 50;
            const qint16 turn = qint16(streamTime_ % 18000);
            return ScriptableDevice::aoaNodeFrame(kRoleAnchor, 2, 100000 + streamTime_, streamTime_, 3700,
                                                  {{kRoleTag, 7, 2500, turn, 150, 160},
                                                   {kRoleTag, 5, 10000, -200, 200, 181},
                                                   {kRoleTag, 9, 4200, qint16(-turn), 170, 175},
                                                   {kRoleTag, 11, 800, 3000, 140, 150},
                                                   {kRoleTag, 12, 15000, -4500, 190, 200},
                                                   {kRoleMonitor, 1, 750, -9000, 120, 130}});
        });
        QVERIFY(ProgramRig::openPort(device_->portPath()));
        QVERIFY(WidgetSystemInfo::me->recognizeDevice());
        QVERIFY(QTest::qWaitFor([] { return nodeWindow() && nodeWindow()->tileCount() == 6; }, 10000));
    }

    void cleanupTestCase()
    {
        if (device_)
            device_->stopStream();
        program_.reset();
        device_.reset();
    }

    // Each window shown over the stream, read with every question asked.
    void everyQuestionAnswered_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("main window") << Opener([] { return static_cast<QWidget*>(nullptr); });
        QTest::newRow("UWB settings") << Opener(openSettingsPageWithAnchors);
        addProductWindowRows();
    }

    void everyQuestionAnswered()
    {
        QFETCH(Opener, open);
        QWidget* shown = open();
        if (shown)
            QVERIFY(QTest::qWaitForWindowExposed(shown->window()));
        const ScreenReader::Reading reading = ScreenReader::readAll(ScreenReader::Asking::Everything);
        QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
        QVERIFY(reading.objects > 20);
        // (read in the language of the run)
        if (qEnvironmentVariable(EmulatedScreen::kLanguageVariable) == QLatin1String("Chinese"))
            QVERIFY(reading.texts.join(QLatin1Char('\n')).contains(QRegularExpression(QStringLiteral("\\p{Han}"))));
        if (shown && shown->window() != program_->window())
            shown->window()->close();
        // the stream goes on into the node window
        const quint32 streamed = streamTime_;
        QTRY_VERIFY(streamTime_ > streamed);
        QVERIFY(nodeWindow() && nodeWindow()->tileCount() == 6);
    }

    // After all that, the main window closes as the user closes it: the
    // event loop ends normally.
    void closesNormally()
    {
        device_->stopStream();
        MainWindow* window = program_->window();
        QTimer::singleShot(0, window, [window] { window->close(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window->isVisible());
    }
};

ZTEST_SCREENREADER_MAIN(TestScreenReaderEverything)
#include "tst_screenreader_gl.moc"
