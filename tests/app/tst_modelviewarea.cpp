// The main window with the model/view managers: their area above the log
// window, the refresh rates of the settings page applied to the three
// refresh managers, the restart notice of "Use 3D" once a protocol's layout
// is shown, the hidden layout table, and the layout file written when the
// window goes.
#include "ModelView/View/Refresh/chartrefreshmanager.h"
#include "ModelView/View/Refresh/commonrefreshmanager.h"
#include "ModelView/View/Refresh/datarefreshmanager.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "app/mainwindow.h"
#include "app/settingwidget.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/zcolorschememanager.h"
#include "common/zhidedfeaturesmanager.h"
#include "common/zmessagehandler.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "common/zwidgetlogger.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "dialoganswerer.h"
#include "testenvironment.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
QAction* menuAction(const MainWindow* window, const QString& text)
{
    for (QAction* action : window->mainMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Interval and running state of a refresh manager's timer, read in the
// manager's thread.
QPair<int, bool> timerState(ViewRefreshManager* manager)
{
    QPair<int, bool> state;
    QMetaObject::invokeMethod(
        manager, [&] { state = {manager->timer()->interval(), manager->timer()->isActive()}; },
        manager->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    return state;
}

void editRate(QSpinBox* box, int value)
{
    box->setValue(value);
    emit box->editingFinished();
}
} // namespace

class TestModelViewArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ZPathLocal::init();
        installMessageHandle();
        // No question about the empty protocol folder while the tests run.
        CustomizeProtocol::WidgetProtocolManager::emptyFolderQuestion_ = [](QWidget*) { return false; };
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
        PlainTextEditWithFileManager::createInstance(this);
    }

    void init()
    {
        QSettings settings;
        settings.clear();
        settings.setValue("SerialPort/AutoConnect", false); // never the machine's own port
    }

    void cleanup()
    {
        window_.reset();
        delete ZThreadManager::me;
    }

    void areaRatesAndLayoutFile()
    {
        QFile::remove(ZPathLocal::kModels + "/Zolta_Area.ini");
        MainWindow* window = start();
        ModelViewManagers* managers = ModelViewManagers::me;
        QVERIFY(managers);
        QCOMPARE(managers->parent(), window);
        QCOMPARE(window->centralLayout()->itemAt(0)->widget(), managers->stackedWidget());
        QCOMPARE(window->centralLayout()->stretch(0), 1);
        QCOMPARE(window->centralLayout()->itemAt(1)->widget(), ZWidgetLogger::me);

        // the stored rates are in effect from the start; only the common
        // refresh runs before a protocol is current
        using State = QPair<int, bool>;
        QCOMPARE(timerState(managers->dataRefreshManager()), State(100, false));
        QCOMPARE(timerState(CommonRefreshManager::me), State(100, true));
        QCOMPARE(timerState(managers->chartRefreshManager()), State(33, false));

        // no layout shown yet: "Use 3D" changes the setting silently
        QAction* use3D = menuAction(window, "Use 3D");
        use3D->trigger();
        QVERIFY(!QApplication::activeModalWidget());

        managers->setCurrentManager("Zolta_Area", {ResourceType::Data, ResourceType::Line});
        QCOMPARE(timerState(managers->dataRefreshManager()), State(100, true));
        QCOMPARE(timerState(managers->chartRefreshManager()), State(33, true));

        editRate(window->settingWidget()->dataFpsBox(), 25);
        editRate(window->settingWidget()->chartFpsBox(), 60);
        QCOMPARE(timerState(managers->dataRefreshManager()), State(40, true));
        QCOMPARE(timerState(CommonRefreshManager::me), State(40, true));
        QCOMPARE(timerState(managers->chartRefreshManager()), State(16, true));

        QString text;
        DialogAnswerer<QMessageBox> box([&text](QMessageBox* dialog) {
            text = dialog->text();
            dialog->accept();
        });
        use3D->trigger();
        QCOMPARE(box.title(), QString("Settings changed"));
        QCOMPARE(text, QString("The settings will take effect after the software restarts"));

        ZHidedFeaturesManager::instance()->handleFeatureKey(MainWindow::kModelViewTableFeatureKey);
        QAction* table = menuAction(window, "Show ModelView Table");
        QVERIFY(table);
        table->trigger();
        QVERIFY(managers->currentManager()->viewManager()->isVisible());

        window_.reset();
        QVERIFY(!ModelViewManagers::me);
        QVERIFY(!CommonRefreshManager::me);
        QSettings layout(ZPathLocal::kModels + "/Zolta_Area.ini", QSettings::IniFormat);
        QVERIFY(layout.value("Window/Window").toString().contains("WindowModel"));
        QVERIFY(layout.childGroups().contains("Container"));
    }

private:
    MainWindow* start()
    {
        delete ZThreadManager::me;
        ZThreadManager::createInstance(nullptr);
        installMessageHandle();
        ZWidgetLogger::createInstance(TestEnvironment::instance()->root() + "/log");
        window_ = std::make_unique<MainWindow>();
        return window_.get();
    }

    std::unique_ptr<MainWindow> window_;
};

ZTEST_MAIN(TestModelViewArea)
#include "tst_modelviewarea.moc"
