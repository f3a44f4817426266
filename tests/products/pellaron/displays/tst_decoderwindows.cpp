/*
 * Sends frames to the node-frame and error-frame decoders and checks the windows these fill.
 * stream() returns once the decoder's counter has seen the frames, which leaves the records
 * waiting in the decoder; refresh() then lets queued window builds run and makes one pass of the
 * common refresh, which brings the records into the window. The tests share the pipeline and the
 * error decoder, while the node decoder is replaced whenever a test needs a window built from
 * scratch. They run in the order of their declaration, and later ones count on the windows and
 * contents that earlier ones left.
 */
#include "framewindowtestsupport.h"

#include "ModelView/View/Refresh/commonrefreshmanager.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/widgets/widgetindicator.h"
#include "common/ziconsmanager.h"
#include "common/zpathlocal.h"
#include "device_link/system/producthandlebase.h"
#include "device_link/system/ziproductregistry.h"
#include "products/pellaron/displays/framewindowsinstaller.h"
#include "products/pellaron/displays/widgeterrorframe0.h"
#include "products/pellaron/displays/widgeterrorframe0item.h"
#include "products/pellaron/displays/widgetnodeframe0.h"
#include "products/pellaron/displays/widgetnodeframe0item.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"

#include <QAction>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include <memory>

using namespace Pellaron;

namespace {

// The product tool bar of the program, without the rest of the registry.
class Registry : public ZIProductRegistry
{
public:
    // Sets the static pointer by which the registry is found, so the object has to exist before a
    // window looks for the product tool bar.
    Registry() { me = this; }
    QToolBar* productToolBar() const override { return toolBar_.get(); }
    // Stays null even while a Handle is in use: the tests hand their handle over through the
    // function given to installFrameWindows().
    ProductHandleBase* currentHandle() const override { return nullptr; }
    ProductHandleBase* setCurrentProduct(ProductType, int) override { return nullptr; }

private:
    std::unique_ptr<QToolBar> toolBar_ = std::make_unique<QToolBar>();
};

// A product handle with nothing behind it; it only collects the pages and actions that the windows
// add.
class Handle : public ProductHandleBase
{
public:
    Handle()
        : ProductHandleBase(ProductType::Pellaron)
    {
        // Starts inactive, so the action of a window added later stays hidden until a test calls
        // handleActivated(true).
        handleActivated(false);
    }
    QString readParameter() override { return QString(); }
};

// "[MM.dd hh:mm:ss.zzz] " and the text.
QString logLine(const QString& text)
{
    // The text is escaped, so its dots and brackets match literally, and the anchors make the
    // pattern cover the whole line: an extra error name or mark at the end fails the match.
    return "^\\[\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] " + QRegularExpression::escape(text) + "$";
}

} // namespace

class TestDecoderWindows : public QObject
{
    Q_OBJECT

private:
    // Owned by hand: made in initTestCase() and deleted first in cleanupTestCase(), before the
    // counters and decoders.
    UwbPipeline* pipeline_ = nullptr;
    std::unique_ptr<Registry> registry_;
    // Declared after registry_ and therefore destroyed before it, while the tool bar still exists.
    std::unique_ptr<Handle> handle_;
    // What the windows get as the current product handle; null stands for no recognised product.
    // It does not own the handle.
    ProductHandleBase* currentHandle_ = nullptr;
    // Each counter is tied to one decoder object, so a new decoder needs a new counter.
    std::unique_ptr<FrameCounter> count0_, countError_;

    void stream(FrameCounter* counter, const QList<QByteArray>& frames)
    {
        // The frames are joined into one send, and one finished parse is expected for each. A
        // failure here leaves only this helper: the test is marked as failed, but its next lines
        // still run.
        QVERIFY(streamFrames(pipeline_, counter, frames));
    }

    // One pass of the common refresh, after the queued window builds ran.
    static void refresh()
    {
        // The windows are built by queued calls, so these must be served first; otherwise the pass
        // below would find no window to fill.
        QCoreApplication::processEvents();
        // The slot is called by its name and directly, so the pass is complete on return and the
        // tests need not wait for the manager's own timer. A renamed slot would show only at run
        // time.
        QMetaObject::invokeMethod(CommonRefreshManager::me, "handleTimeout", Qt::DirectConnection);
    }

    static WidgetNodeFrame0* dataTransmission()
    {
        // Null in two cases: the decoder has no item of this type, or the item has not built its
        // window yet. Callers wait for the second case with QTRY_VERIFY.
        auto* item = dynamic_cast<WidgetNodeFrame0Item*>(ProtocolNodeFrame0::me->specialItem());
        return item ? item->window() : nullptr;
    }

    static WidgetErrorFrame0* errorInfo()
    {
        auto* item = dynamic_cast<WidgetErrorFrame0Item*>(ProtocolErrorFrame0::me->specialItem());
        return item ? item->window() : nullptr;
    }

    void makeNodeFrame0Decoder()
    {
        // The counter goes before its decoder and is made again on the new one, counting from 0.
        // The new decoder comes with a window item of its own, so dataTransmission() is null until
        // the next frame arrives.
        count0_.reset();
        delete ProtocolNodeFrame0::me;
        ProtocolNodeFrame0::createInstance(nullptr)->setIsUsingForRead(true);
        count0_ = std::make_unique<FrameCounter>(ProtocolNodeFrame0::me);
    }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        ZIconsManager::createInstance(TestEnvironment::instance()->tempDir() + "/icons", this);
        CommonRefreshManager::createInstance(this);
        PlainTextEditWithFileManager::createInstance(this);
        registry_ = std::make_unique<Registry>();
        // Installed before the decoders are made, as the first test expects both to have their
        // window items already. The function reads currentHandle_ at each call, so a test changes
        // the product just by setting that member.
        installFrameWindows([this] { return currentHandle_; });
        pipeline_ = new UwbPipeline;
        QVERIFY(pipeline_->isOpen());
        makeNodeFrame0Decoder();
        // Lives for the whole run, unlike the node decoder, so the error window keeps its state
        // from test to test.
        ProtocolErrorFrame0::createInstance(nullptr)->setIsUsingForRead(true);
        countError_ = std::make_unique<FrameCounter>(ProtocolErrorFrame0::me);
    }

    void cleanupTestCase()
    {
        delete pipeline_;
        count0_.reset();
        countError_.reset();
        delete ProtocolNodeFrame0::me;
        delete ProtocolErrorFrame0::me;
        uninstallFrameWindows();
        // Carries out the deleteLater() requests that are still queued, for all objects, since the
        // test's event loop will not get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The decoders own their window items; a window is made, hidden, at the
    // first frame, and before any product is recognised its show action goes
    // straight onto the product tool bar.
    void windowsAreMadeAtTheFirstFrame()
    {
        QVERIFY(dynamic_cast<WidgetNodeFrame0Item*>(ProtocolNodeFrame0::me->specialItem()));
        QVERIFY(dynamic_cast<WidgetErrorFrame0Item*>(ProtocolErrorFrame0::me->specialItem()));
        QVERIFY(!dataTransmission() && !errorInfo());
        // a refresh before the window exists does nothing
        refresh();

        // The node N1 of this frame gets a tile that stays in the window and is counted again in
        // dataTransmissionTiles().
        stream(count0_.get(), {nodeFrame0({{kRoleNode, 1, QByteArray("\x01\x02", 2)}})});
        stream(countError_.get(), {errorFrame0(kRoleTag, 2, 7, 0, 0, 0, 0)});
        // The frames are handled in another thread and the windows are built later in this one, so
        // the test has to serve events until both exist.
        QTRY_VERIFY(dataTransmission() && errorInfo());
        WidgetNodeFrame0* window = dataTransmission();
        QVERIFY(window->isHidden() && window->isWindow());
        QCOMPARE(window->windowTitle(), QString("Data Transmission"));
        QVERIFY(errorInfo()->isHidden());
        QCOMPARE(errorInfo()->windowTitle(), QString("Error Info"));
        QVERIFY(registry_->productToolBar()->actions().contains(window->actionVisible()));
        QVERIFY(registry_->productToolBar()->actions().contains(errorInfo()->actionVisible()));
        QCOMPARE(window->actionVisible()->text(), QString("Data Transmission"));
        QCOMPARE(errorInfo()->actionVisible()->toolTip(), QString("Error Info"));

        // the records that came before the window are shown by the next refresh
        refresh();
        QCOMPARE(window->tileCount(), 1);
        QVERIFY(!window->isVisible());
        // Waits until the alert is over, so that errorInfo0x81() finds the green icon when it
        // starts.
        QTRY_VERIFY_WITH_TIMEOUT(!errorInfo()->isAlerting(), 5000);
    }

    // The data-transmission tiles log every block of a pass in one append;
    // the common refresh fills the window while it is hidden; "Clear"
    // empties it at the next refresh.
    void dataTransmissionTiles()
    {
        WidgetNodeFrame0* window = dataTransmission();
        QVERIFY(window);
        QList<QByteArray> frames;
        // Frame i carries 1 + i bytes of the value 0xA0 + i for S4, so i = 2 must show as "3 B"
        // and "a2 a2 a2"; a lost, doubled or swapped block would be seen in the text. M0 comes
        // without data in each frame.
        for (int i = 0; i < 5; ++i)
            frames << nodeFrame0({{kRoleSlave, 4, QByteArray(1 + i, char(0xA0 + i))}, {kRoleMaster, 0, QByteArray()}});
        stream(count0_.get(), frames);
        refresh();
        QVERIFY(window->isHidden());
        WidgetNode0* slave = window->tile(kRoleSlave, 4);
        QVERIFY(slave);
        QCOMPARE(slave->statusText(), QString("Changed"));
        QVERIFY(slave->isLit());
        QString text = slave->textEdit()->toPlainText();
        text.replace(QRegularExpression("pc: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d"), "PC");
        QCOMPARE(text, QString("[PC, 1 B]\na0\n[PC, 2 B]\na1 a1\n[PC, 3 B]\na2 a2 a2\n[PC, 4 B]\na3 a3 a3 a3\n"
                               "[PC, 5 B]\na4 a4 a4 a4 a4"));
        // The file ends its last line with a new line, which the text of the view does not have.
        QCOMPARE(fileText(slave->textEdit()), slave->textEdit()->toPlainText() + "\n");
        // a block without data: its title and an empty data line
        QString empty = window->tile(kRoleMaster, 0)->textEdit()->toPlainText();
        empty.replace(QRegularExpression("pc: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d"), "PC");
        // Each block is a title line and an empty line. Five times "[PC, 0 B]\n\n" is 55
        // characters; the last new line is dropped because it only separates blocks, which leaves
        // 54.
        QCOMPARE(empty, QString("[PC, 0 B]\n\n").repeated(5).chopped(1));
        // N1 is left from the first test. M0 stands before S4 although each frame lists S4 first,
        // so the order is not that of arrival.
        QCOMPARE(tileNamesOf(window), QStringList({"N1", "M0", "S4"}));
        // The number of blocks in the newest frame, not of tiles: there are three tiles here.
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("2"));
        // the frame carries no system time
        QVERIFY(slave->timeText().startsWith("pc: "));
        // the raw pane: the frames one under the other, no empty line
        QVERIFY(!window->rawTextEdit()->toPlainText().contains("\n\n"));
        QCOMPARE(fileText(window->rawTextEdit()), window->rawTextEdit()->toPlainText() + "\n");

        // This record is still waiting in the decoder when "Clear" is triggered, so the lines
        // below show that waiting records are dropped along with the shown ones.
        stream(count0_.get(), {nodeFrame0({{kRoleSlave, 4, QByteArray("\x01", 1)}})});
        window->clearAction()->trigger();
        refresh();
        QVERIFY(ProtocolNodeFrame0::me->takeAllDatas().isEmpty());
        QCOMPARE(window->tileCount(), 0);
        QCOMPARE(window->rawTextEdit()->toPlainText(), QString());
        // Still the 2 from before: the dropped frame had one block and would have made it 1 if it
        // had been shown.
        QCOMPARE(valueOf(window->nodeCountLabel()), QString("2"));
        stream(count0_.get(), {nodeFrame0({{kRoleSlave, 6, QByteArray("\x01", 1)}})});
        refresh();
        QCOMPARE(tileNamesOf(window), QStringList({"S6"}));
    }

    // The hidden window keeps taking the records; its raw pane and its tiles'
    // logs are text views under the common budget, which empties them all
    // when it is passed.
    void hiddenWindowStaysUnderTheTextBudget()
    {
        WidgetNodeFrame0* window = dataTransmission();
        QVERIFY(window && window->isHidden());
        PlainTextEditWithFileManager* views = PlainTextEditWithFileManager::me;
        QVERIFY(views->views().contains(window->rawTextEdit()));
        // 200 bytes make 599 characters of hex (400 digits and 199 spaces), so the 100 frames
        // bring about 60,000 characters into the tile's log.
        const QByteArray block(200, char(0x5A));
        QList<QByteArray> frames;
        for (int i = 0; i < 100; ++i)
            frames << nodeFrame0({{kRoleSlave, 7, block}});
        stream(count0_.get(), frames);
        refresh();
        WidgetNode0* tile = window->tile(kRoleSlave, 7);
        QVERIFY(tile && views->views().contains(tile->textEdit()));
        QVERIFY(tile->textEdit()->memory() > 0.3);
        QVERIFY(window->rawTextEdit()->memory() > 0.3);
        const double budget = views->maximumMemory_;
        // Both views hold more than 0.3, together more than 0.6, so a limit of 0.5 above the base
        // is passed without sending a huge amount of text.
        views->maximumMemory_ = PlainTextEditWithFileManager::kBaseMemory + 0.5;
        QVERIFY(views->checkMemory());
        // Put back at once, because the manager is shared with the later tests.
        views->maximumMemory_ = budget;
        QCOMPARE(window->rawTextEdit()->toPlainText(), QString());
        QCOMPARE(tile->textEdit()->toPlainText(), QString());
        QVERIFY(ProtocolNodeFrame0::me->takeAllDatas().isEmpty());
    }

    // "Check DT": the count and period come from the settings (100 and
    // 1200 at first) and reach the decoder at once; ticking the box starts
    // the check, which logs the node that stopped sending; closing the
    // window unticks it, hiding it does not.
    void checkDT()
    {
        WidgetNodeFrame0* window = dataTransmission();
        QVERIFY(window);
        QSettings settings;
        // Read without a default value, so a missing key would give 0: the 100 and 1200 must
        // really have been stored by now.
        QCOMPARE(settings.value("CheckDT/NodeCount").toInt(), 100);
        QCOMPARE(settings.value("CheckDT/Peried").toInt(), 1200);
        QCOMPARE(ProtocolNodeFrame0::me->checkNodeCount(), 100);
        QCOMPARE(ProtocolNodeFrame0::me->checkPeried(), 1200);
        QCOMPARE(window->nodeCountSpinBox()->prefix(), QString("Node Count: "));
        QCOMPARE(window->nodeCountSpinBox()->suffix(), QString("  "));
        QCOMPARE(window->nodeCountSpinBox()->maximum(), 255);
        QCOMPARE(window->periedSpinBox()->prefix(), QString("Peried: "));
        QCOMPARE(window->periedSpinBox()->suffix(), QString(" ms"));
        QCOMPARE(window->periedSpinBox()->minimum(), 1);
        QCOMPARE(window->periedSpinBox()->maximum(), 100000000);
        QVERIFY(!window->checkBox()->isChecked());
        QCOMPARE(window->checkBox()->text(), QString("Check DT"));

        window->nodeCountSpinBox()->setValue(2);
        // setValue() does not send editingFinished, so the signal is sent by hand, as when a user
        // leaves the field.
        emit window->nodeCountSpinBox()->editingFinished();
        window->periedSpinBox()->setValue(400);
        emit window->periedSpinBox()->editingFinished();
        QCOMPARE(settings.value("CheckDT/NodeCount").toInt(), 2);
        QCOMPARE(settings.value("CheckDT/Peried").toInt(), 400);
        QCOMPARE(ProtocolNodeFrame0::me->checkNodeCount(), 2);
        QCOMPARE(ProtocolNodeFrame0::me->checkPeried(), 400);

        LogCapture log;
        window->actionVisible()->trigger();
        QVERIFY(window->isVisible());
        window->checkBox()->setChecked(true);
        QVERIFY(ProtocolNodeFrame0::me->isChecking());
        // node 0 keeps sending, node 1 is silent
        QTimer sender;
        // The timer is a local object, so the connection ends with it. It fires only while events
        // are served, which the QTRY_VERIFY below does.
        QObject::connect(&sender, &QTimer::timeout, [this] {
            pipeline_->send(nodeFrame0({{kRoleSlave, 0, QByteArray("\x01", 1)}}));
        });
        // 20 ms is far below the period of 400 ms, so node 0 stays online even if some ticks come
        // late.
        sender.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(!log.lines(QtCriticalMsg, "offline nodes").isEmpty(), 3000);
        sender.stop();
        const QString report = log.lines(QtCriticalMsg, "offline nodes").first();
        // With a node count of 2 the nodes 0 and 1 are watched, and only the silent one may be
        // named. The report is one message of two lines; the anchors hold for the whole of it, so
        // a second offline node would fail the match.
        QVERIFY2(QRegularExpression("^\\[[^\\]]+\\] offline nodes: 1\nDT of node 1 is offline, time elapsed: \\d+ ms$")
                     .match(report)
                     .hasMatch(),
                 qPrintable(report));

        // hidden by the product's deactivation: the check goes on
        window->hide();
        QVERIFY(window->checkBox()->isChecked() && ProtocolNodeFrame0::me->isChecking());
        window->show();
        window->close();
        QVERIFY(!window->checkBox()->isChecked());
        QVERIFY(!ProtocolNodeFrame0::me->isChecking());
        // a window made later starts unticked with the stored count and period
        makeNodeFrame0Decoder();
        // A frame without blocks is enough to have the window built.
        stream(count0_.get(), {nodeFrame0({})});
        QTRY_VERIFY(dataTransmission());
        QVERIFY(!dataTransmission()->checkBox()->isChecked());
        QCOMPARE(dataTransmission()->nodeCountSpinBox()->value(), 2);
        QCOMPARE(dataTransmission()->periedSpinBox()->value(), 400);
        QCOMPARE(ProtocolNodeFrame0::me->checkNodeCount(), 2);
        // Removes the whole group, so the 2 and 400 are not left behind where this test expects
        // 100 and 1200 at its start.
        settings.remove("CheckDT");
    }

    // With the UWB product handle the windows become its pages and their
    // actions its tool-bar actions, following its activation.
    void windowsFollowTheProductHandle()
    {
        handle_ = std::make_unique<Handle>();
        // Set before the new decoder gets its first frame, because a window takes its place when
        // it is built: the earlier one had put its action straight onto the tool bar.
        currentHandle_ = handle_.get();
        makeNodeFrame0Decoder();
        stream(count0_.get(), {nodeFrame0({})});
        QTRY_VERIFY(dataTransmission());
        WidgetNodeFrame0* window = dataTransmission();
        QVERIFY(handle_->pages_.contains(window));
        QVERIFY(handle_->actions_.contains(window->actionVisible()));
        // This is the action's own visible flag, not whether a tool bar is on the screen.
        QVERIFY(!window->actionVisible()->isVisible());
        handle_->handleActivated(true);
        QVERIFY(window->actionVisible()->isVisible());
        window->actionVisible()->trigger();
        QVERIFY(window->isVisible());
        handle_->handleActivated(false);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->actionVisible()->isVisible());
        currentHandle_ = nullptr;
        makeNodeFrame0Decoder();
        // The old window went with its decoder; if its deletion was put off, it happens here,
        // before the handle's page list is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(handle_->pages_.isEmpty());
    }

    // An error report with bits 0x81 and mark 5: the exact log line, the
    // rows "nodeRepeat" and "dtLengthOverflow" red, the marks shown (0 as
    // well), the alert red and green again 1500 ms after the last refresh
    // with reports, with the table emptied.
    void errorInfo0x81()
    {
        WidgetErrorFrame0* window = errorInfo();
        QVERIFY(window);
        const QIcon red = ZIconsManager::me->icon(EIconOriginal::kLightRed);
        const QIcon green = ZIconsManager::me->icon(EIconOriginal::kLightGreen);
        QVERIFY(!red.isNull());
        // cacheKey() is equal for copies of one icon, so this compares which icon is set without
        // comparing pixels.
        QCOMPARE(window->actionVisible()->icon().cacheKey(), green.cacheKey());

        LogCapture log;
        stream(countError_.get(), {errorFrame0(kRoleAnchor, 3, 123456, 0x81, 5, 0, 0)});
        QElapsedTimer clock;
        refresh();
        // Started after the refresh, so a little later than the alert itself; the bound of 1450 ms
        // below allows for that against the 1500 ms.
        clock.start();
        // Marks 1 and 2 are 0 and do not appear in the log line, while the table below shows them
        // as "0".
        const QStringList warnings = log.lines(QtWarningMsg, "Pellaron error occurred");
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(QRegularExpression(
                     logLine("Pellaron error occurred, A3, systemTime:123456, nodeRepeat, dtLengthOverflow, "
                             "errorTypeMark0:5"))
                     .match(warnings.first())
                     .hasMatch(),
                 qPrintable(warnings.first()));
        QVERIFY(window->isAlerting());
        QCOMPARE(window->actionVisible()->icon().cacheKey(), red.cacheKey());
        QCOMPARE(window->roleLabel()->text(), QString("ANCHOR"));
        QCOMPARE(window->idLabel()->text(), QString("3"));
        QCOMPARE(window->systemTimeLabel()->text(), QString("123456"));
        QList<bool> lights;
        for (WidgetIndicator* light : window->lights())
            lights << light->isActivated();
        // Light i stands for bit i: 0x81 is binary 10000001, so the first and the last of the
        // eight are on.
        QCOMPARE(lights, QList<bool>({true, false, false, false, false, false, false, true}));
        QCOMPARE(window->markLabels().at(0)->text(), QString("5"));
        QCOMPARE(window->markLabels().at(1)->text(), QString("0"));
        QCOMPARE(window->markLabels().at(2)->text(), QString("0"));

        QTRY_VERIFY_WITH_TIMEOUT(!window->isAlerting(), 5000);
        QVERIFY2(clock.elapsed() >= 1450, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(window->actionVisible()->icon().cacheKey(), green.cacheKey());
        QCOMPARE(window->roleLabel()->text(), QString());
        QCOMPARE(window->idLabel()->text(), QString());
        QCOMPARE(window->systemTimeLabel()->text(), QString());
        QCOMPARE(window->markLabels().at(0)->text(), QString());
        for (WidgetIndicator* light : window->lights())
            QVERIFY(!light->isActivated());

        // the pop-up opens from its action
        window->actionVisible()->trigger();
        QVERIFY(window->isVisible());
        window->hide();
    }

    // Three reports between two refreshes: three warnings, the newest shown;
    // a role outside the known ones shows no role text.
    void severalReportsPerRefresh()
    {
        WidgetErrorFrame0* window = errorInfo();
        LogCapture log;
        // 0x02 is bit 1 and 0x10 is bit 4. The second report has no bit set and is still logged,
        // with no error name. Role 9 is unknown, so the third is logged as plain "3", without a
        // role letter.
        stream(countError_.get(), {errorFrame0(kRoleTag, 1, 10, 0x02, 0, 0, 0), errorFrame0(kRoleTag, 2, 20, 0, 0, 0, 0),
                                   errorFrame0(9, 3, 30, 0x10, 0, 0, 7)});
        refresh();
        const QStringList warnings = log.lines(QtWarningMsg, "Pellaron error occurred");
        QCOMPARE(warnings.size(), 3);
        // Compares the end only, as each line starts with its time.
        QVERIFY(warnings.at(0).endsWith("Pellaron error occurred, T1, systemTime:10, lpsSettingFrameError"));
        QVERIFY(warnings.at(1).endsWith("Pellaron error occurred, T2, systemTime:20"));
        QVERIFY(warnings.at(2).endsWith("Pellaron error occurred, 3, systemTime:30, hardFault, errorTypeMark2:7"));
        QCOMPARE(window->roleLabel()->text(), QString());
        QCOMPARE(window->idLabel()->text(), QString("3"));
        QCOMPARE(window->markLabels().at(2)->text(), QString("7"));
        // Light 1 belongs to the first report and is off again: the lights show the newest report,
        // not the sum of all three.
        QVERIFY(window->lights().at(4)->isActivated() && !window->lights().at(1)->isActivated());
        // Keeps the window's timer from firing once this test is over.
        window->timer()->stop();
    }

private:
    static QStringList tileNamesOf(WidgetNodeFrame0* window)
    {
        QStringList names;
        // The cast is unchecked, so it relies on the window listing nothing but WidgetNode0 tiles.
        for (QWidget* tile : window->tilesInOrder())
            names << static_cast<WidgetNode0*>(tile)->roleIdText();
        return names;
    }
};

ZTEST_MAIN(TestDecoderWindows)
#include "tst_decoderwindows.moc"
