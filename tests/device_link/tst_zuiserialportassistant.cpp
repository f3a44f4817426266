// The serial terminal driven like a user drives it, against a pseudo-terminal
// device: opening, the receive pane, single, multi and timed sends, the
// statistics, the persisted line settings, failed opens, unplugging, the
// interface mix-in and the checksum calculator.
#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/zbuttontexteditable.h"
#include "common/zalgo.h"
#include "common/ztimermanager.h"
#include "device_link/serial/widgetmultisend.h"
#include "device_link/serial/widgetsinglesend.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportcommon.h"
#include "device_link/serial/zserialportinterface.h"
#include "device_link/serial/zserialportinterfacemanager.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "dialoganswerer.h"
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>

#include <unistd.h>

namespace {
// Messages logged since the last clear. init empties it before each test, and unplugClosesPort
// empties it again, so a line found there belongs to the step just taken.
QStringList gLog;
// The handler that was installed before captureMessage. It stays null until initTestCase has run,
// which is why captureMessage checks it before calling it.
QtMessageHandler gPrevious = nullptr;

// Keeps only the text of a message, not its type or source, and then passes the message on with
// its context, so logging goes on as it did before the handler was swapped.
void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    gLog << text;
    if (gPrevious)
        gPrevious(type, context, text);
}

// A device conversation partner as the rest of the program has them.
class Talker : public ZSerialPortInterface
{
public:
    // One entry for each status call, in order. Comparing the whole list checks that a change is
    // told exactly once: an open followed by a close must give {true, false}, with no repeats.
    QList<bool> told;
    void handleConnectionStatusChanged(bool isOpen) override { told << isOpen; }
};

// Searches the whole tree below parent, so the parent chosen matters: "hexBox", "periodBox" and
// "timedBox" exist in the single-send panel and in each send item, and a lookup from the terminal
// could return the wrong one. An unknown name gives null, which the callers dereference unchecked,
// so the warning tells which name it was.
template <typename T>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Gives the text of each block, without line ends. A QTextDocument has at least one block even
// when empty, so callers may use last() on the result without checking its size.
QStringList paneLines(PlainTextEditWithFile* pane)
{
    QStringList lines;
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

// Renames a send item as the user does: right click on its name button,
// type, Enter.
void rename(WidgetSingleSend* item, const QString& text)
{
    // The editor belongs to the button and is put to use by the right click, so the click has to
    // come before the typing. Return commits the text; the item may still refuse it, or delete
    // itself when the text is empty, so callers check the outcome themselves.
    auto* button = item->findChild<ZButtonTextEditable*>(QStringLiteral("nameButton"));
    QTest::mouseClick(button, Qt::RightButton);
    QLineEdit* editor = button->nameEditor();
    editor->selectAll();
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
}
} // namespace

// Qt Test runs init, one test function and cleanup in turn, and does so for each data row as well,
// so every row starts with cleared settings, an empty log and a new terminal. The tests share
// terminal_ and port_, which makeTerminal and dropTerminal set and reset together. Tests about
// stored settings call these two themselves in the middle of the function, to end one terminal's
// life and start another on the same settings.
class TestZUiSerialPortAssistant : public QObject
{
    Q_OBJECT

    ZUiSerialPortAssistant* terminal_ = nullptr;
    // Borrowed from terminal_ and valid no longer than it. A test that drops and remakes the
    // terminal gets a new handle here, so no copy should be kept across that.
    ZSerialPort* port_ = nullptr;

    // The terminal is fetched from the static pointer after init has run, and the port handle from
    // the terminal, so the three lines depend on their order. Settings that a test wants to be
    // read must be stored before this call.
    void makeTerminal()
    {
        ZSerialPortCommon::init(nullptr);
        terminal_ = ZUiSerialPortAssistant::me;
        port_ = terminal_->serialPortHandle();
    }

    // Can be called twice in a row, as deleting null does nothing: cleanup runs after tests that
    // have already dropped their terminal.
    void dropTerminal()
    {
        delete terminal_;
        terminal_ = nullptr;
        port_ = nullptr;
        // Objects given to deleteLater normally go when control returns to the event loop.
        // Delivering those events here makes them go now, before a next terminal is built or the
        // settings are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lists the device's path among the ports, selects it and connects
    // through the connect action, as the main tool bar does.
    bool openOn(const VirtualSerialDevice& device) { return openOn(device.portPath()); }
    // Returns whether the port is open at the end. False means either that the path did not show
    // up in the box within 3 seconds or that the open failed. Call it with the port closed, since
    // the connect action is a toggle.
    bool openOn(const QString& path)
    {
        QComboBox* names = terminal_->cmbPortName();
        // The path does not appear in the box at once but with a later port list, so the event
        // loop has to run until findText gives an index of 0 or more.
        port_->addUnlistedPort(path);
        if (!QTest::qWaitFor([&] { return names->findText(path) >= 0; }, 3000))
            return false;
        // The index is looked up again after the wait, because a refreshed list may have moved the
        // entry.
        names->setCurrentIndex(names->findText(path));
        terminal_->actionConnect()->trigger();
        return port_->isOpen();
    }

private slots:
    void initTestCase()
    {
        // The return value is the handler in use until now; captureMessage needs it to pass
        // messages on.
        gPrevious = qInstallMessageHandler(captureMessage);
        ZTimerManager::createInstance(this);
    }

    // The settings are cleared before the terminal is made, because a new terminal takes its line
    // settings, size and send items from them. The other way round, the values of the previous
    // test would show up in this one.
    void init()
    {
        QSettings().clear();
        gLog.clear();
        makeTerminal();
    }

    void cleanup() { dropTerminal(); }

    void opensAndShowsReceivedBytes()
    {
        // Before any scan: nothing to choose, nothing to switch.
        QCOMPARE(terminal_->cmbPortName()->count(), 0);
        // With an empty port list the action and the switch are both disabled, so neither can
        // start an open that has no port name.
        QVERIFY(!terminal_->actionConnect()->isEnabled());
        auto* connectSwitch = child<QToolButton>(terminal_, "connectionSwitch");
        QVERIFY(!connectSwitch->isEnabled());
        // The rate that a terminal shows when no setting is stored; the settings were cleared in
        // init.
        QCOMPARE(terminal_->cmbBaudRate()->currentText(), QStringLiteral("921600"));
        QCOMPARE(terminal_->cmbBaudRate()->count(), ZSerialPortCommon::baudRateStrings.size());

        VirtualSerialDevice device;
        Talker talker;
        QVERIFY(openOn(device));
        QCOMPARE(port_->baudRate(), 921600);
        QCOMPARE(port_->dataBits(), QSerialPort::Data8);
        QCOMPARE(port_->parity(), QSerialPort::NoParity);
        QVERIFY(terminal_->actionConnect()->isChecked());
        QVERIFY(connectSwitch->isChecked());
        QVERIFY(talker.isConnected());
        // The talker was made before the open and has one entry, so it was not told of the closed
        // state when it was created.
        QCOMPARE(talker.told, QList<bool>{true});
        // The line settings are locked while the port is open. The loop names the box that fails,
        // since the line alone would not tell which of the six it was.
        for (const char* name : {"portNameCombo", "baudRateCombo", "dataBitsCombo", "stopBitsCombo", "parityCombo",
                                 "flowControlCombo"})
            QVERIFY2(!child<QComboBox>(terminal_, name)->isEnabled(), name);

        auto* pane = child<PlainTextEditWithFile>(terminal_, "receivePane");
        QVERIFY(device.write(QByteArray::fromHex("01ab")));
        // In hex mode each byte becomes two lower-case digits and a blank, so the line ends in a
        // blank. The compare retries because the bytes travel through the device and the pane
        // refreshes later.
        QTRY_COMPARE(paneLines(pane).last(), QStringLiteral("01 ab "));

        // Text mode: a UTF-8 character split over two chunks shows whole.
        child<QCheckBox>(terminal_, "receiveHexBox")->setChecked(false);
        // The spy is created before the write so that the arrival cannot slip by. Waiting for it
        // makes sure that the first half, "h" and the lead byte c3, was received as a chunk of its
        // own before the second half is written.
        QSignalSpy arrived(port_, &ZSerialPort::dataArrived);
        QVERIFY(device.write(QByteArray("h\xc3")));
        QVERIFY(arrived.wait(3000));
        // The lead byte c3 is held back rather than shown as a broken character. With a9 from the
        // next chunk it makes U+00E9, which then stands at the start of the second line.
        QTRY_COMPARE(paneLines(pane).last(), QStringLiteral("h"));
        QVERIFY(device.write(QByteArray("\xa9!")));
        QVERIFY(arrived.wait(3000));
        QTRY_COMPARE(paneLines(pane).last(), QString::fromUtf8("\xc3\xa9!"));

        // Closing from the switch.
        QTest::mouseClick(connectSwitch, Qt::LeftButton);
        QVERIFY(!port_->isOpen());
        QVERIFY(!terminal_->actionConnect()->isChecked());
        QVERIFY(terminal_->cmbBaudRate()->isEnabled());
        // The same talker hears of the close made with the switch, so opening through the action
        // and closing through the button reach the interface objects alike.
        QCOMPARE(talker.told, (QList<bool>{true, false}));
    }

    // Chunks arriving faster than the pane refreshes go into it together,
    // each still a line of its own, and the pane's file holds all of them.
    void burstOfChunksKeepsOneLineEach_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::newRow("hex") << true;
        QTest::newRow("text") << false;
    }
    void burstOfChunksKeepsOneLineEach()
    {
        QFETCH(bool, hex);
        auto* pane = child<PlainTextEditWithFile>(terminal_, "receivePane");
        child<QCheckBox>(terminal_, "receiveHexBox")->setChecked(hex);
        pane->clear();
        pane->fileSizeMB(); // what is pending goes to the file first
        // The pane's file may already hold data, so the size after the flush marks where this
        // test's output begins, and the compare at the end reads from there.
        const qint64 fileStart = QFileInfo(pane->temporaryFileName()).size();

        // 300 chunks in one pass; in text, every chunk ends inside a
        // two-byte character that the next one completes.
        constexpr int kChunks = 300;
        // What the pane should hold, one entry per chunk. In text mode chunk 1 is the bytes a9 31
        // c3: a9 completes the character begun by chunk 0, 31 is the digit "1", and c3 waits for
        // chunk 2, so the line reads U+00E9 followed by "1". In hex mode chunk 12 is the two digit
        // characters and reads "31 32 ".
        QStringList expected;
        for (int i = 0; i < kChunks; ++i) {
            QByteArray chunk = QByteArray::number(i);
            if (!hex)
                chunk = (i > 0 ? QByteArray("\xa9") : QByteArray()) + chunk + "\xc3";
            // Called directly and without returning to the event loop, so all 300 chunks are
            // handed over before a timed refresh can run. The last c3 in text mode is never
            // completed and is not expected in the output.
            terminal_->handleArrivedData(chunk);
            expected << (hex ? ZAlgo::HexToString(chunk)
                             : (i > 0 ? QString::fromUtf8("\xc3\xa9") : QString()) + QString::number(i));
        }
        // The whole pane is compared, not just its last line, so a chunk that is lost, merged with
        // its neighbour or out of order fails the test.
        QTRY_COMPARE(paneLines(pane), expected);

        pane->fileSizeMB();
        QFile file(pane->temporaryFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(fileStart));
        // The file has to agree with the pane line for line and ends in a line end after the last
        // chunk too.
        QCOMPARE(QString::fromUtf8(file.readAll()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    void sendsByteExactAndCounts()
    {
        VirtualSerialDevice device;
        QVERIFY(openOn(device));
        // The totals checked at the end are counted from this click, so each send below has to be
        // added to the sum there.
        child<QPushButton>(terminal_, "clearStatisticsButton")->click();

        auto* edit = child<QPlainTextEdit>(terminal_, "singleSendEdit");
        // Looked up first so that the button and the check boxes are searched for inside this
        // panel. Send items have boxes of the same names.
        auto* panel = child<QWidget>(terminal_, "singleSendPanel");
        auto* send = child<QPushButton>(panel, "sendButton");
        auto* hex = child<QCheckBox>(panel, "hexBox");
        QVERIFY(hex->isChecked());

        edit->setPlainText(QStringLiteral("01 02 ff"));
        send->click();
        QVERIFY(device.waitForReceived(3));
        QCOMPARE(device.takeReceived(), QByteArray::fromHex("0102ff"));

        // An odd digit at the end becomes a byte of its own with a zero high half: "12 3" is sent
        // as 12 03, not as 12 30.
        edit->setPlainText(QStringLiteral("12 3"));
        send->click();
        QVERIFY(device.waitForReceived(2));
        QCOMPARE(device.takeReceived(), QByteArray::fromHex("1203"));

        hex->setChecked(false);
        edit->setPlainText(QString::fromUtf8("h\xc3\xa9llo 0x"));
        send->click();
        // Nine bytes for eight characters, since the accented letter takes two bytes in UTF-8. In
        // text mode "0x" and the blank are sent as they are.
        QVERIFY(device.waitForReceived(9));
        QCOMPARE(device.takeReceived(), QByteArray("h\xc3\xa9llo 0x"));

        // A send item of the multi-send tab.
        auto* multi = child<WidgetMultiSend>(terminal_, "multiSendPanel");
        // A new item starts in hex mode, so its content "aa bb 0c" goes out as three bytes without
        // its hex box being touched.
        WidgetSingleSend* item = multi->addNewItem();
        rename(item, QStringLiteral("ping"));
        QCOMPARE(item->name(), QStringLiteral("ping"));
        item->setContent(QStringLiteral("aa bb 0c"));
        child<QPushButton>(item, "nameButton")->click();
        QVERIFY(device.waitForReceived(3));
        QCOMPARE(device.takeReceived(), QByteArray::fromHex("aabb0c"));

        // Timed send repeats the bytes until the port closes.
        hex->setChecked(true);
        edit->setPlainText(QStringLiteral("7e 81"));
        child<QSpinBox>(panel, "periodBox")->setValue(5);
        auto* timed = child<QCheckBox>(panel, "timedBox");
        timed->setChecked(true);
        // Eight bytes are four rounds of the two-byte content, so the send has really repeated
        // before the port is closed in the middle of it.
        QVERIFY(device.waitForReceived(8));
        terminal_->changeStatus(false);
        QVERIFY(!timed->isChecked());
        // The button refuses clicks through its own flag rather than by being disabled, because it
        // has to keep taking right clicks for renaming while the port is closed.
        QVERIFY(!static_cast<ZButtonTextEditable*>(send)->isClickEnabled());
        // So many bytes will not arrive; the call is used to collect for 50 ms whatever is still
        // on its way. Its result is of no interest and is ignored.
        device.waitForReceived(1 << 20, 50);
        const QByteArray repeated = device.takeReceived();
        QVERIFY(repeated.size() >= 8);
        // An even count together with the compare below shows that the close did not cut a round
        // in half: what arrived is 7e 81 repeated from start to end.
        QCOMPARE(repeated.size() % 2, 0);
        QCOMPARE(repeated, QByteArray::fromHex("7e81").repeated(repeated.size() / 2));

        // Statistics: both directions since the clear.
        QVERIFY(!port_->isOpen());
        // Closing and reopening the port does not reset the totals; the sum below still includes
        // what was sent before the close.
        QVERIFY(openOn(device));
        QVERIFY(device.write(QByteArray(33, 'x')));
        QTRY_COMPARE(port_->receivedBytes(), quint64(33));
        // Created after the port has counted the 33 bytes, so the next tick is one that brings the
        // labels up to the final totals.
        QSignalSpy tick(port_, &ZSerialPort::statisticsUpdated);
        QVERIFY(tick.wait(3000));
        // The sends since the clear: 01 02 ff, then 12 03, the nine bytes of text, the item's aa
        // bb 0c, and however many bytes the timed send managed.
        const quint64 sent = 3 + 2 + 9 + 3 + quint64(repeated.size());
        QCOMPARE(port_->sentBytes(), sent);
        QCOMPARE(child<QLabel>(terminal_, "sentBytesLabel")->text(), QString::number(sent));
        QCOMPARE(child<QLabel>(terminal_, "receivedBytesLabel")->text(), QStringLiteral("33"));
        // The labels go back to zero with the click itself; the compares that follow do not wait
        // for the next tick.
        child<QPushButton>(terminal_, "clearStatisticsButton")->click();
        QCOMPARE(child<QLabel>(terminal_, "sentBytesLabel")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLabel>(terminal_, "receivedBytesLabel")->text(), QStringLiteral("0"));
    }

    void refusesWrongInput()
    {
        VirtualSerialDevice device;
        QVERIFY(openOn(device));
        auto* edit = child<QPlainTextEdit>(terminal_, "singleSendEdit");
        auto* panel = child<QWidget>(terminal_, "singleSendPanel");

        // Typing in hex mode keeps hex digits and blanks only.
        QTest::keyClicks(edit, QStringLiteral("0x1g 2Z"));
        QCOMPARE(edit->toPlainText(), QStringLiteral("01 2"));
        child<QCheckBox>(panel, "hexBox")->setChecked(false);
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(edit->toPlainText(), QStringLiteral("01 2x"));
        // Switching back to hex leaves the edit holding "01 2x", which is how text that could not
        // be typed in hex mode gets in front of the send below.
        child<QCheckBox>(panel, "hexBox")->setChecked(true);

        // Text that is not hex (pasted, or typed in text mode) is not sent
        // as wrong bytes; a timed send of it stops.
        child<QSpinBox>(panel, "periodBox")->setValue(5);
        {
            DialogAnswerer<QMessageBox> answer([](QMessageBox* box) { box->accept(); });
            // The period is 5 ms, so a timed send that did not stop would ask again and again. One
            // answered dialog and an unchecked box show that it ended with the first refusal.
            child<QCheckBox>(panel, "timedBox")->setChecked(true);
            QTRY_COMPARE(answer.seen(), 1);
            QCOMPARE(answer.title(), QStringLiteral("Error"));
        }
        QVERIFY(!child<QCheckBox>(panel, "timedBox")->isChecked());
        // The call should time out: not even the valid digits "01 2" may be sent in place of the
        // refused text.
        QVERIFY(!device.waitForReceived(1, 50));

        // Send item names that would lose an item from the settings.
        auto* multi = child<WidgetMultiSend>(terminal_, "multiSendPanel");
        WidgetSingleSend* first = multi->addNewItem();
        rename(first, QStringLiteral("A"));
        first->setContent(QStringLiteral("01"));
        WidgetSingleSend* second = multi->addNewItem();
        QCOMPARE(second->name(), QStringLiteral("unnamed"));
        // The first free name is taken for a new item. With "unnamed" already in use the count
        // goes on from 2, so two untouched items do not share a settings group.
        WidgetSingleSend* third = multi->addNewItem();
        QCOMPARE(third->name(), QStringLiteral("unnamed 2"));
        third->setContent(QStringLiteral("03"));
        // Item names are used as QSettings groups. A second "A" would write over the first, and a
        // slash starts a nested group, so "x/y" would be stored as y inside x. The backslash is
        // refused along with them.
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("x/y"), QStringLiteral("x\\y")}) {
            DialogAnswerer<QMessageBox> answer([](QMessageBox* box) { box->accept(); });
            auto* button = child<ZButtonTextEditable>(third, "nameButton");
            rename(third, name);
            QTRY_COMPARE(answer.seen(), 1);
            // After a refusal both the item's name and the button's text are back at the old
            // value. If they differed, the user would see one name while another was stored.
            QCOMPARE(third->name(), QStringLiteral("unnamed 2"));
            QCOMPARE(button->text(), QStringLiteral("unnamed 2"));
        }
        QSettings settings;
        // Still the content of the first item. Had the rename of the third to "A" gone through,
        // "03" would stand here.
        QCOMPARE(settings.value(QStringLiteral("SerialPort/MultiSend/A/Content")).toString(), QStringLiteral("01"));
        QCOMPARE(settings.value(QStringLiteral("SerialPort/MultiSend/unnamed 2/Content")).toString(),
                 QStringLiteral("03"));

        // A baud rate that is no number is refused and nothing opens.
        terminal_->changeStatus(false);
        QComboBox* rates = terminal_->cmbBaudRate();
        rates->addItem(QStringLiteral("fast"));
        rates->setCurrentIndex(rates->count() - 1);
        {
            DialogAnswerer<QMessageBox> answer([](QMessageBox* box) { box->accept(); });
            terminal_->actionConnect()->trigger();
            // Compared without waiting: the dialog runs inside trigger, so it has been answered by
            // the time the call returns.
            QCOMPARE(answer.seen(), 1);
        }
        QVERIFY(!port_->isOpen());
        QVERIFY(!terminal_->actionConnect()->isChecked());
        // The action is unchecked but still enabled, so the user can correct the rate and try
        // again.
        QVERIFY(terminal_->actionConnect()->isEnabled());
    }

    void keepsSettings()
    {
        // On the heap and not deleted here, so the device is still there when cleanup deletes the
        // terminal, whose port is open again at the end of this test.
        auto* device = new VirtualSerialDevice(this);
        QVERIFY(openOn(*device));
        auto* multi = child<WidgetMultiSend>(terminal_, "multiSendPanel");
        WidgetSingleSend* item = multi->addNewItem();
        rename(item, QStringLiteral("A"));
        item->setContent(QStringLiteral("de ad"));
        // The content was stored under "A" before this rename, so the stored values have to move
        // to the new group. The later check finds the group B alone.
        rename(item, QStringLiteral("B"));
        child<QSpinBox>(item, "periodBox")->setValue(250);
        child<QCheckBox>(item, "hexBox")->setChecked(false);
        WidgetSingleSend* doomed = multi->addNewItem();
        rename(doomed, QStringLiteral("C"));
        doomed->setContent(QStringLiteral("cc"));
        QVERIFY(QSettings().contains(QStringLiteral("SerialPort/MultiSend/C/Content")));
        // A QPointer turns null when its object is deleted. An empty name deletes the item, and
        // the wait allows for this happening in a later turn of the event loop.
        QPointer<WidgetSingleSend> watch(doomed);
        rename(doomed, QString());
        QTRY_VERIFY(watch.isNull());
        QCOMPARE(multi->items().size(), 1);

        terminal_->changeStatus(false);
        child<QComboBox>(terminal_, "dataBitsCombo")->setCurrentText(QStringLiteral("7"));
        child<QComboBox>(terminal_, "stopBitsCombo")->setCurrentText(QStringLiteral("2"));
        child<QComboBox>(terminal_, "parityCombo")->setCurrentText(QStringLiteral("EvenParity"));
        child<QComboBox>(terminal_, "flowControlCombo")->setCurrentText(QStringLiteral("SoftwareControl"));
        // Chosen through the terminal rather than the box. The rate becomes the current one, is
        // stored at once and also joins the stored list of rates.
        QVERIFY(terminal_->setCurrentBaudrate(256000, true));
        QCOMPARE(terminal_->cmbBaudRate()->currentText(), QStringLiteral("256000"));
        QCOMPARE(QSettings().value(QStringLiteral("SerialPort/CurrentBaudrate")).toString(), QStringLiteral("256000"));
        terminal_->resize(700, 500);
        // The settings are checked after the terminal is gone, so whatever it saves while being
        // deleted is included.
        dropTerminal();

        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("SerialPort/Size")).toSize(), QSize(700, 500));
        QCOMPARE(settings.value(QStringLiteral("SerialPort/DataBits")).toString(), QStringLiteral("7"));
        QCOMPARE(settings.value(QStringLiteral("SerialPort/StopBits")).toString(), QStringLiteral("2"));
        QCOMPARE(settings.value(QStringLiteral("SerialPort/Parity")).toString(), QStringLiteral("EvenParity"));
        QCOMPARE(settings.value(QStringLiteral("SerialPort/FlowControl")).toString(),
                 QStringLiteral("SoftwareControl"));
        QVERIFY(settings.value(QStringLiteral("SerialPort/Baudrates")).toStringList().contains(QStringLiteral("256000")));
        settings.beginGroup(QStringLiteral("SerialPort/MultiSend"));
        // Neither A, left behind by the rename, nor C, whose item was deleted, may still have a
        // group. A leftover group would come back as an item in the next terminal.
        QCOMPARE(settings.childGroups(), QStringList{QStringLiteral("B")});
        settings.beginGroup(QStringLiteral("B"));
        // The stored form of an item is these four keys, spelled as below. Changing a spelling
        // would make the items users have already saved lose that value.
        QCOMPARE(settings.childKeys().size(), 4);
        QCOMPARE(settings.value(QStringLiteral("Content")).toString(), QStringLiteral("de ad"));
        QCOMPARE(settings.value(QStringLiteral("Hex")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("Peried")).toInt(), 250);
        QCOMPARE(settings.value(QStringLiteral("ShowDetails")).toBool(), true);
        settings.endGroup();
        settings.endGroup();

        // A new terminal takes it all back, and opens with it.
        makeTerminal();
        QCOMPARE(terminal_->size(), QSize(700, 500));
        QCOMPARE(terminal_->cmbBaudRate()->currentText(), QStringLiteral("256000"));
        QCOMPARE(child<QComboBox>(terminal_, "parityCombo")->currentText(), QStringLiteral("EvenParity"));
        multi = child<WidgetMultiSend>(terminal_, "multiSendPanel");
        QCOMPARE(multi->items().size(), 1);
        const WidgetSingleSend::Data restored = multi->items().first()->data();
        QCOMPARE(restored.name, QStringLiteral("B"));
        QCOMPARE(restored.content, QStringLiteral("de ad"));
        QCOMPARE(restored.hex, false);
        QCOMPARE(restored.period, 250);

        // Showing the restored choices is not enough; the port itself has to report them once it
        // is open, so the device is opened again and asked for each value.
        QVERIFY(openOn(*device));
        QCOMPARE(port_->baudRate(), 256000);
        QCOMPARE(port_->dataBits(), QSerialPort::Data7);
        QCOMPARE(port_->stopBits(), QSerialPort::TwoStop);
        QCOMPARE(port_->parity(), QSerialPort::EvenParity);
        QCOMPARE(port_->flowControl(), QSerialPort::SoftwareControl);
    }

    // In Chinese the parity and flow-control choices show translated names,
    // while the settings keep the English names that every language reads.
    void lineChoicesShowTranslatedAndStoreTheirNames()
    {
        // init has already made a terminal in English. It is dropped so that the next one is built
        // with the translator in place.
        dropTerminal();
        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral(":/translations/language_zh.qm")));
        QCoreApplication::installTranslator(&chinese);
        // Stored by its English name before the terminal is made. The parity box has to find the
        // matching entry even though that entry is shown in Chinese.
        QSettings().setValue(QStringLiteral("SerialPort/Parity"), QStringLiteral("OddParity"));
        makeTerminal();
        auto* parity = child<QComboBox>(terminal_, "parityCombo");
        auto* flow = child<QComboBox>(terminal_, "flowControlCombo");
        QCOMPARE(parity->currentText(), QStringLiteral("奇校验"));
        QCOMPARE(flow->currentText(), QStringLiteral("无流控"));
        // Entries are found by the QSerialPort value they carry as data, which is the same in
        // every language; the shown text is not.
        QCOMPARE(parity->itemText(parity->findData(int(QSerialPort::NoParity))), QStringLiteral("无校验"));
        QCOMPARE(child<QComboBox>(terminal_, "dataBitsCombo")->currentText(), QStringLiteral("8"));
        flow->setCurrentIndex(flow->findData(int(QSerialPort::HardwareControl)));
        // Dropped while the translator is still installed, so anything saved on the way out is
        // saved by a terminal that shows Chinese names.
        dropTerminal();
        QCoreApplication::removeTranslator(&chinese);

        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("SerialPort/Parity")).toString(), QStringLiteral("OddParity"));
        QCOMPARE(settings.value(QStringLiteral("SerialPort/FlowControl")).toString(), QStringLiteral("HardwareControl"));
        QCOMPARE(settings.value(QStringLiteral("SerialPort/DataBits")).toString(), QStringLiteral("8"));
        // read back in English
        makeTerminal();
        QCOMPARE(child<QComboBox>(terminal_, "flowControlCombo")->currentText(), QStringLiteral("HardwareControl"));
        QCOMPARE(child<QComboBox>(terminal_, "parityCombo")->currentText(), QStringLiteral("OddParity"));
    }

    // While the port is closed the send buttons do not send, but items are
    // named and edited as usual; once the port opens they send.
    void sendItemsAreEditedWhileThePortIsClosed()
    {
        VirtualSerialDevice device;
        QVERIFY(!port_->isOpen());
        auto* multi = child<WidgetMultiSend>(terminal_, "multiSendPanel");
        terminal_->show();
        // Focus and visibility are checked below, and both need a window that is really on the
        // screen, with the multi-send tab in front.
        QVERIFY(QTest::qWaitForWindowExposed(terminal_));
        terminal_->findChild<QTabWidget*>()->setCurrentWidget(multi);

        child<QPushButton>(multi, "addNewItemButton")->click();
        QCOMPARE(multi->items().size(), 1);
        WidgetSingleSend* item = multi->items().first();
        auto* button = child<ZButtonTextEditable>(item, "nameButton");
        QLineEdit* editor = button->nameEditor();
        // Adding an item opens its name editor with the focus in it, so the user can type the name
        // straight away. The state may take a few turns of the event loop to settle.
        QTRY_VERIFY(editor->isVisible() && editor->hasFocus());
        QVERIFY(editor->isEnabled());
        QTest::keyClicks(editor, QStringLiteral("reset"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(item->name(), QStringLiteral("reset"));
        QCOMPARE(button->text(), QStringLiteral("reset"));
        auto* content = child<QPlainTextEdit>(item, "contentEdit");
        QVERIFY(content->isEnabled());
        content->setFocus();
        QTest::keyClicks(content, QStringLiteral("a5 01"));
        // The typed content is in the item's data without a commit step such as Return.
        QCOMPARE(item->data().content, QStringLiteral("a5 01"));
        rename(item, QStringLiteral("reset node"));
        QCOMPARE(item->name(), QStringLiteral("reset node"));

        // The single-send button is renamed the same way.
        auto* panel = child<QWidget>(terminal_, "singleSendPanel");
        auto* send = child<ZButtonTextEditable>(panel, "sendButton");
        QTest::mouseClick(send, Qt::RightButton);
        QVERIFY(send->nameEditor()->isEnabled());
        send->nameEditor()->selectAll();
        QTest::keyClicks(send->nameEditor(), QStringLiteral("Go"));
        QTest::keyClick(send->nameEditor(), Qt::Key_Return);
        QCOMPARE(send->text(), QStringLiteral("Go"));

        // Clicks do not send while closed; the timed send stays off.
        for (ZButtonTextEditable* sender : {button, send}) {
            QVERIFY(!sender->isClickEnabled());
            QSignalSpy clicked(sender, &QPushButton::clicked);
            QTest::mouseClick(sender, Qt::LeftButton);
            sender->setFocus();
            QTest::keyClick(sender, Qt::Key_Space);
            QCOMPARE(clicked.count(), 0);
        }
        QVERIFY(!child<QCheckBox>(item, "timedBox")->isEnabled());
        // A second check, on the port's own counter, that no way of clicking has written a byte.
        QCOMPARE(port_->sentBytes(), quint64(0));

        QVERIFY(openOn(device));
        QVERIFY(button->isClickEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(device.waitForReceived(2));
        // The item sends what was typed while the port was closed, without being edited again.
        QCOMPARE(device.takeReceived(), QByteArray::fromHex("a501"));
        terminal_->hide();
    }

    // A refused open tells a port that another program holds from one this
    // user may not use; other failures keep the general text.
    void failedOpenShowsError_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("errorName");
        QTest::newRow("held by another program") << "busy" << "PermissionError";
        QTest::newRow("not permitted") << "forbidden" << "PermissionError";
        QTest::newRow("missing") << "missing" << "DeviceNotFoundError";
    }

    void failedOpenShowsError()
    {
        QFETCH(QString, cause);
        QFETCH(QString, errorName);
        VirtualSerialDevice device;
        // Declared at function level so that it keeps the port open until the terminal has tried
        // and all checks are done.
        QSerialPort other;
        const QString path = device.portPath();
        QString expected;
        if (cause == "missing") {
            // The process id makes the name unlikely to exist on the machine. The list is handed
            // over directly, as there is no device whose path could be added.
            terminal_->handlePortsChanged({QStringLiteral("/dev/zarvolin-no-such-port-%1").arg(QCoreApplication::applicationPid())});
            // The text is compared exactly, so the runs of 62 and 63 blanks belong to it. Changing
            // the message in the program means changing them here.
            expected = QStringLiteral("Failed to open the serial port,") + QString(62, ' ')
                + QStringLiteral("please check whether the serial port driver") + QString(63, ' ')
                + QStringLiteral("is normal or whether the current serial port is occupied.Error code:") + errorName;
        } else {
            port_->addUnlistedPort(path);
            QTRY_VERIFY(terminal_->cmbPortName()->findText(path) >= 0);
            terminal_->cmbPortName()->setCurrentText(path);
            if (cause == "busy") {
                other.setPortName(path);
                QVERIFY(other.open(QIODevice::ReadWrite));
                expected = QStringLiteral("Failed to open the serial port %1: it is in use by another program. Close "
                                          "that program, or choose another port, and try again. Error code:")
                               .arg(path)
                    + errorName;
            } else {
                // The path fills %1 in both places and the group of the device file fills %2. Both
                // are passed in one arg call, so a percent sign in the path is not taken for a
                // place marker.
                expected = QStringLiteral("Failed to open the serial port %1: you are not permitted to read and write "
                                          "%1. Ask for access to the port (usually membership of the group \"%2\") "
                                          "and try again. Error code:")
                               .arg(path, QFileInfo(path).group())
                    + errorName;
            }
        }

        // The forbidden port: the program runs as a user without rights on
        // the terminal (it belongs to root and its group, and others may not
        // read it).
        const bool asNobody = cause == "forbidden";
        if (asNobody) {
            // Only root may take on another user's identity, so without root this one row is
            // skipped and the other two still run.
            if (geteuid() != 0)
                QSKIP("needs root to act as another user");
            // Only the effective user id changes. The process keeps the right to go back to root,
            // which the seteuid(0) below relies on.
            QVERIFY(seteuid(65534) == 0);
        }
        QString text;
        // The text is copied inside the callback because the box may be gone once trigger returns.
        DialogAnswerer<QMessageBox> answer([&text](QMessageBox* box) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        terminal_->actionConnect()->trigger();
        // Goes back to root before any of the compares. A failing compare leaves the function at
        // once, and the following tests would then run without rights.
        if (asNobody)
            QVERIFY(seteuid(0) == 0);
        QCOMPARE(answer.seen(), 1);
        QCOMPARE(answer.title(), QStringLiteral("Error"));
        QCOMPARE(text, expected);
        QVERIFY(!port_->isOpen());
        QVERIFY(!terminal_->actionConnect()->isChecked());
        QVERIFY(terminal_->actionConnect()->isEnabled());
        auto* connectSwitch = child<QToolButton>(terminal_, "connectionSwitch");
        QVERIFY(!connectSwitch->isChecked());
        // After a failed open the switch is up and usable, in step with the connect action.
        QVERIFY(connectSwitch->isEnabled());
    }

    void unplugClosesPort()
    {
        auto* device = new VirtualSerialDevice(this);
        QTemporaryDir folder;
        // The terminal is given a path in the temporary folder instead of the device's own, and
        // the folder lives until the end of the function, so the path disappears because of unplug
        // and not because of the folder.
        const QString path = device->linkIn(folder.path());
        QVERIFY(!path.isEmpty());
        Talker talker;
        QVERIFY(openOn(path));
        // Opening may have logged messages too. Emptying the log here means the error line found
        // below comes from the unplugging.
        gLog.clear();
        device->unplug();
        // Nobody asks for this close: the port finds out from the event loop that the device is
        // gone and closes itself, telling the talker just as with a close by hand.
        QTRY_VERIFY(!port_->isOpen());
        QCOMPARE(talker.told, (QList<bool>{true, false}));
        QVERIFY(!talker.isConnected());
        QVERIFY(!terminal_->actionConnect()->isChecked());
        QVERIFY(terminal_->cmbPortName()->isEnabled());
        QVERIFY(std::any_of(gLog.cbegin(), gLog.cend(),
                            [](const QString& line) { return line.contains("serialport error occurred:"); }));
        // The scan takes the vanished port off the list.
        QTRY_COMPARE(terminal_->cmbPortName()->findText(path), -1);
        // Sending through the mix-in now writes nothing.
        QVERIFY(!talker.sendData(QByteArray("x")));
        delete device;
    }

    // The port box of a new terminal lists the ports that are there at the
    // first turn of the event loop.
    void portBoxListsPresentPortsAtOnce()
    {
        // The expected list is built from the system, leaving out entries without a name, and the
        // box has to match it in order as well.
        QStringList present;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            if (!info.portName().isEmpty())
                present << info.portName();
        }
        QComboBox* names = terminal_->cmbPortName();
        // One turn of the event loop and no waiting: a list that came only with a later timed scan
        // would fail the compare.
        QCoreApplication::processEvents();
        QStringList listed;
        for (int i = 0; i < names->count(); ++i)
            listed << names->itemText(i);
        QCOMPARE(listed, present);
        QCOMPARE(terminal_->actionConnect()->isEnabled(), !present.isEmpty());
        // Placed after the compares, so a machine without ports still checks the empty box and the
        // disabled action. The skip reports that a filled list was not tried.
        if (present.isEmpty())
            QSKIP("this system lists no serial port");
    }

    void portListFollowsScan()
    {
        QComboBox* names = terminal_->cmbPortName();
        // The lists are handed over by hand, so the test needs no such devices and does not run
        // the event loop between its steps.
        terminal_->handlePortsChanged({QStringLiteral("ttyA"), QStringLiteral("ttyB")});
        names->setCurrentIndex(1);
        // The user's choice ttyB is still there and stays selected although the other entry
        // changed. When ttyB goes too, the selection falls to a port that is left, and an empty
        // list disables connecting.
        terminal_->handlePortsChanged({QStringLiteral("ttyC"), QStringLiteral("ttyB")});
        QCOMPARE(names->currentText(), QStringLiteral("ttyB"));
        QVERIFY(terminal_->actionConnect()->isEnabled());
        terminal_->handlePortsChanged({QStringLiteral("ttyC")});
        QCOMPARE(names->currentText(), QStringLiteral("ttyC"));
        terminal_->handlePortsChanged({});
        QCOMPARE(names->count(), 0);
        QVERIFY(!terminal_->actionConnect()->isEnabled());
    }

    // The expected times fit 20 bits per byte, ten each way for there and back, plus the extra
    // time, rounded to the nearest millisecond. For 128 bytes at 9600 that is 2560 bits, or 266.7
    // ms, giving 267. One byte at 40000 takes 0.5 ms, and with 7 extra the 7.5 becomes 8.
    void interfaceTalksThroughThePort_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("extraMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("32+300 at 921600") << 921600 << 32 << 300 << 301;
        QTest::newRow("32+300 at 115200") << 115200 << 32 << 300 << 306;
        QTest::newRow("128+300 at 115200") << 115200 << 128 << 300 << 322;
        QTest::newRow("128 at 9600") << 9600 << 128 << 0 << 267;
        QTest::newRow("896 at 921600") << 921600 << 896 << 0 << 19;
        QTest::newRow("1 at 3500000") << 3500000 << 1 << 0 << 0;
        QTest::newRow("half rounds up") << 40000 << 1 << 7 << 8;
    }

    void interfaceTalksThroughThePort()
    {
        QFETCH(int, rate);
        QFETCH(int, bytes);
        QFETCH(int, extraMs);
        QFETCH(int, expected);
        Talker talker;
        talker.setBaudRate(rate);
        // The rate can be set with the port closed, and the waiting time below is worked out from
        // it before any device is opened.
        QCOMPARE(port_->baudRate(), rate);
        // The mix-in changes the port only; the terminal keeps its choice.
        QCOMPARE(terminal_->cmbBaudRate()->currentText(), QStringLiteral("921600"));
        QCOMPARE(talker.msWaitReturnInfo(bytes, extraMs), expected);

        VirtualSerialDevice device;
        // Sending on a closed port reports failure and keeps nothing for later: the device below
        // receives 54 01 and not the word "closed" before it.
        QVERIFY(!talker.sendData(QByteArray("closed")));
        QVERIFY(openOn(device));
        QVERIFY(talker.sendData(QByteArray::fromHex("5401")));
        QVERIFY(device.waitForReceived(2));
        QCOMPARE(device.received(), QByteArray::fromHex("5401"));
    }

    // The sum is shown as eight bytes, lowest first. For 01 02 ff it is 0x102, so the line starts
    // "02 01". "abc" is read as ab and 0c, which makes b7 and two bytes.
    void checkSum_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("count");
        QTest::newRow("three bytes") << "01 02 ff" << "02 01 00 00 00 00 00 00 " << "Total bytes: 3";
        QTest::newRow("odd digits") << "abc" << "b7 00 00 00 00 00 00 00 " << "Total bytes: 2";
        // Input without a hex digit is no error: it gives a sum of zero over zero bytes.
        QTest::newRow("no digits") << "xyz" << "00 00 00 00 00 00 00 00 " << "Total bytes: 0";
    }

    void checkSum()
    {
        QFETCH(QString, input);
        QFETCH(QString, sum);
        QFETCH(QString, count);
        child<QPlainTextEdit>(terminal_, "checkSumInput")->setPlainText(input);
        child<QPushButton>(terminal_, "calculateButton")->click();
        QCOMPARE(child<QLineEdit>(terminal_, "checkSumResult")->text(), sum);
        QCOMPARE(child<QLabel>(terminal_, "checkSumCount")->text(), count);
    }

    // Characters that are not hex digits are skipped without ending a pair. From "0xAB,cd" the
    // digits 0 a b c d remain and pair up as 0a, bc and a last 0d.
    void hexConversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("back");
        QTest::newRow("pairs") << "01 02 ff" << QByteArray::fromHex("0102ff") << "01 02 ff ";
        QTest::newRow("odd") << "abc" << QByteArray::fromHex("ab0c") << "ab 0c ";
        QTest::newRow("single digit") << "7" << QByteArray::fromHex("07") << "07 ";
        QTest::newRow("upper case and junk") << "0xAB,cd" << QByteArray::fromHex("0abc0d") << "0a bc 0d ";
        // No bytes turn into a single blank, not an empty string, so code that looks for an empty
        // result has to allow for it.
        QTest::newRow("nothing") << "xyz, -!" << QByteArray() << " ";
    }

    // The way back does not restore the input: it yields lower-case pairs, each followed by a
    // blank, so "abc" comes back as "ab 0c ".
    void hexConversions()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, back);
        QCOMPARE(ZAlgo::StringToHex(text), bytes);
        QCOMPARE(ZAlgo::HexToString(bytes), back);
    }
};

// The test class with Q_OBJECT is defined in this source and not in a header, so its moc code is
// included below, after the class is complete.
ZTEST_MAIN(TestZUiSerialPortAssistant)
#include "tst_zuiserialportassistant.moc"
