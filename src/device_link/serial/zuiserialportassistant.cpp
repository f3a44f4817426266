/*
 * Builds a serial terminal window around one ZSerialPort and ties the two together with signals.
 * Arriving bytes go through the hex or text branch into the receive pane, while the port's status,
 * port list and byte counts update the controls. Clicks and auto-connect requests both reach
 * openPort(), which copies the chosen settings to the port before opening it. That opening runs
 * local event loops, so opening_ and connectWhenOpeningEnds_ keep port scans and further requests
 * from interfering. The settings are read while the widgets are built, and the line settings are
 * written back in the destructor.
 */
#include "device_link/serial/zuiserialportassistant.h"

#include "common/widgets/plaintexteditwithfile.h"
#include "common/widgets/separatorlines.h"
#include "common/widgets/zcombobox.h"
#include "common/widgets/zcomboboxeditable.h"
#include "common/widgets/zfont.h"
#include "common/widgets/zinputdialog.h"
#include "common/zalgo.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "device_link/serial/widgetmultisend.h"
#include "device_link/serial/zhexinputfilter.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zserialportcommon.h"
#include "device_link/serial/ztransmitdatawidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCodec>
#include <QTextDecoder>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

// Set by createInstance() and cleared by the destructor, so a window made after the first one is
// gone is a new one.
ZUiSerialPortAssistant* ZUiSerialPortAssistant::me = nullptr;

namespace {
const QString kKeySize = QStringLiteral("SerialPort/Size");
// The baud rate needs two keys: the list of rates is saved when the window is destroyed, the
// chosen rate as soon as its text changes.
const QString kKeyBaudrates = QStringLiteral("SerialPort/Baudrates");
const QString kKeyCurrentBaudrate = QStringLiteral("SerialPort/CurrentBaudrate");
const QString kKeyDataBits = QStringLiteral("SerialPort/DataBits");
const QString kKeyStopBits = QStringLiteral("SerialPort/StopBits");
const QString kKeyParity = QStringLiteral("SerialPort/Parity");
const QString kKeyFlowControl = QStringLiteral("SerialPort/FlowControl");

// The item role of a line-setting combo that holds the item's name as the
// settings store it (the English name, whatever the text shown).
constexpr int kStoredNameRole = Qt::UserRole + 1;

// One row of a line-setting combo. The stored name is kept apart from the shown text so that a
// saved choice is still found after the interface language changes.
struct LineItem
{
    const char* name; // stored, and the source text of what is shown
    int value;        // the QSerialPort enumeration value
    bool translated;  // names are shown translated, numbers as they are
};

// Fills a line-setting combo (shown text, the QSerialPort value as data, the
// stored name) and selects the item of the saved name; an unknown name
// leaves the first item.
void fillLineCombo(QComboBox* combo, const QList<LineItem>& items, const QString& saved)
{
    for (const LineItem& item : items) {
        const QString name = QString::fromLatin1(item.name);
        // tr() is called in the context of ZUiSerialPortAssistant, the one in which QT_TR_NOOP
        // marks the names in buildWidgets(); in another context the lookup would find no
        // translation.
        combo->addItem(item.translated ? ZUiSerialPortAssistant::tr(item.name) : name, item.value);
        // addItem() appends and puts the value under Qt::UserRole, so the new row is count() - 1
        // and the name needs a role of its own.
        combo->setItemData(combo->count() - 1, name, kStoredNameRole);
    }
    // The search goes by the stored name, not the shown text: a saved "EvenParity" finds row 1 in
    // any language. findData() gives -1 for a name it does not know, which becomes row 0.
    const int index = combo->findData(saved, kStoredNameRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// The counterpart of fillLineCombo(): the destructor saves what this returns, and fillLineCombo()
// looks it up at the next start.
QString storedName(const QComboBox* combo)
{
    return combo->currentData(kStoredNameRole).toString();
}

// The label starts at "0" because nothing fills it until the first updateStatistics().
QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(name);
    return label;
}
} // namespace

ZUiSerialPortAssistant* ZUiSerialPortAssistant::createInstance(QWidget* parent)
{
    if (!me)
        me = new ZUiSerialPortAssistant(parent);
    return me;
}

ZUiSerialPortAssistant::ZUiSerialPortAssistant(QWidget* parent)
    : ZMainWindow(parent)
{
    // Without this, a key missing from the user's own settings would be looked up in the
    // organization-wide and system-wide ones too. This and the codec are set before buildWidgets()
    // reads the first value.
    settings_.setFallbacksEnabled(false);
    settings_.setIniCodec(QTextCodec::codecForLocale());
    setWindowTitle(tr("Serial Port", "SerialPort Assistant"));
    setWindowIcon(ZIconsManager::schemeIcon(EIconGeneral::kSerialPort));

    // Made before buildWidgets(), which hands the pointer to the send panels. The destructor of
    // this window deletes it.
    port_ = new ZSerialPort(nullptr);
    buildWidgets();

    // Connected after buildWidgets() has selected the saved rate, so restoring it does not write
    // it back. Later changes of the text are stored at once, those made by setCurrentBaudrate()
    // included.
    connect(cmbBaudRate_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { settings_.setValue(kKeyCurrentBaudrate, text); });
    connect(switch_, &QToolButton::toggled, actionConnect_, &QAction::setChecked);
    // This must stay ahead of the connection of triggered to changeStatus(), since slots run in
    // the order they were connected. The other way round, a failed opening would clear both check
    // marks and this slot would then check the switch again.
    connect(actionConnect_, &QAction::triggered, switch_, &QToolButton::setChecked);

    connect(port_, &ZSerialPort::existedPortsChanged, this, &ZUiSerialPortAssistant::handlePortsChanged);
    connect(port_, &ZSerialPort::dataArrived, this, &ZUiSerialPortAssistant::handleArrivedData);
    connect(port_, &ZSerialPort::statusChanged, this, &ZUiSerialPortAssistant::handleStatusChanged);
    connect(port_, &ZSerialPort::statisticsUpdated, this, &ZUiSerialPortAssistant::updateStatistics);
    // The device of a port given up is back: the choice shows that port
    // again (a node that went took it away meanwhile), and auto-connect
    // opens what it shows.
    connect(port_, &ZSerialPort::givenUpPortAnswers, this, [this] {
        // The port has a path under /dev without it (pts/3 for /dev/pts/3).
        const QString device = port_->deviceFileName();
        // When no listed name fits the device, the choice stays as it is.
        for (int i = 0; i < cmbPortName_->count(); ++i) {
            const QString name = cmbPortName_->itemText(i);
            if (name == device || QStringLiteral("/dev/") + name == device) {
                cmbPortName_->setCurrentIndex(i);
                return;
            }
        }
    });
    // triggered and clicked are used instead of toggled because setChecked() does not emit them.
    // The check marks set by openPort() and handleStatusChanged() therefore start no further
    // opening or closing.
    connect(actionConnect_, &QAction::triggered, this, &ZUiSerialPortAssistant::changeStatus);
    connect(switch_, &QToolButton::clicked, this, &ZUiSerialPortAssistant::changeStatus);
    // The labels are refreshed at once instead of at the next statisticsUpdated.
    connect(clearStatistics_, &QPushButton::clicked, this, [this] {
        port_->clearStatistics();
        updateStatistics();
    });
    connect(clearReceived_, &QPushButton::clicked, receivePane_, &PlainTextEditWithFile::clear);

    // With an empty list this disables the switch and the action until the port reports at least
    // one port.
    handlePortsChanged(QStringList());
    resize(settings_.value(kKeySize, QSize(800, 600)).toSize());
}

// The base class deletes the child widgets after this body has run, so the combos can still be
// read here. The line settings other than the current baud rate are saved nowhere else.
ZUiSerialPortAssistant::~ZUiSerialPortAssistant()
{
    settings_.setValue(kKeySize, QSize(width(), height()));
    settings_.setValue(kKeyBaudrates, cmbBaudRate_->allItemStrings());
    settings_.setValue(kKeyDataBits, storedName(cmbDataBits_));
    settings_.setValue(kKeyStopBits, storedName(cmbStopBits_));
    settings_.setValue(kKeyParity, storedName(cmbParity_));
    settings_.setValue(kKeyFlowControl, storedName(cmbFlowControl_));
    settings_.sync();

    // Closing the port still tells the send panels and the mix-ins, not this
    // half-destroyed window.
    disconnect(port_, nullptr, this, nullptr);
    // The disconnect above also covers the lambdas, as this window is their context object.
    // Connections from the port to other receivers last until the delete.
    delete port_;
    port_ = nullptr;
    // Otherwise createInstance() would go on returning the destroyed window.
    if (me == this)
        me = nullptr;
}

// This getter and the next are defined here because turning the pointer into a QComboBox* needs
// the complete class, and the header only forward-declares it.
QComboBox* ZUiSerialPortAssistant::cmbPortName() const
{
    return cmbPortName_;
}

QComboBox* ZUiSerialPortAssistant::cmbBaudRate() const
{
    return cmbBaudRate_;
}

// Creates the widgets with their saved values and lays them out. It needs port_ to be set, and it
// runs before the constructor connects the signals, so filling the boxes here triggers none of
// those slots.
void ZUiSerialPortAssistant::buildWidgets()
{
    QWidget* central = centralWidget();

    switch_ = new QToolButton(central);
    switch_->setObjectName(QStringLiteral("connectionSwitch"));
    switch_->setAccessibleName(tr("Open or close the serial port"));
    switch_->setCheckable(true);
    switch_->setAutoRaise(true);
    switch_->setIcon(ZIconsManager::schemeIcon(EIconSwitch::kConnection));
    switch_->setIconSize(QSize(30, 30));
    switch_->setGeometry(0, 0, 30, 30);
    switch_->setFixedSize(30, 30);

    // The action is put in no menu or bar here; other code takes it from actionConnect().
    actionConnect_ = new QAction(ZIconsManager::schemeIcon(EIconSwitch::kConnection), tr("SerialPort"), this);
    actionConnect_->setObjectName(QStringLiteral("actionConnect"));
    actionConnect_->setCheckable(true);

    cmbPortName_ = new ZComboBox(central);
    cmbPortName_->setObjectName(QStringLiteral("portNameCombo"));
    cmbPortName_->setToolTip(tr("Right click to enter a port that is not listed"));
    // Port names can be long paths: the box grows with the longest one up to
    // about 28 characters; a longer one shows shortened in the middle.
    cmbPortName_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbPortName_->setMaximumWidth(fontWidth(cmbPortName_->font(), kPortBoxCharacters));
    // Sends the events of the box through eventFilter(), which turns a right click into the prompt
    // for an unlisted port.
    cmbPortName_->installEventFilter(this);

    cmbBaudRate_ = new ZComboBoxEditable(central);
    cmbBaudRate_->setObjectName(QStringLiteral("baudRateCombo"));
    cmbBaudRate_->addItems(settings_.value(kKeyBaudrates, ZSerialPortCommon::baudRateStrings).toStringList());
    // The list is filled first because the saved rate is looked up in it by its text. With nothing
    // saved, 921600 is looked for.
    cmbBaudRate_->setCurrentIndex(
        cmbBaudRate_->findText(settings_.value(kKeyCurrentBaudrate, QStringLiteral("921600")).toString(),
                               Qt::MatchExactly | Qt::MatchCaseSensitive));

    cmbDataBits_ = new QComboBox(central);
    cmbDataBits_->setObjectName(QStringLiteral("dataBitsCombo"));
    // The default "8" stands in only for a missing key. It selects row 3, whose data Data8
    // openPort() later casts back to the enumeration.
    fillLineCombo(cmbDataBits_,
                  {{"5", QSerialPort::Data5, false},
                   {"6", QSerialPort::Data6, false},
                   {"7", QSerialPort::Data7, false},
                   {"8", QSerialPort::Data8, false}},
                  settings_.value(kKeyDataBits, QStringLiteral("8")).toString());
    cmbStopBits_ = new QComboBox(central);
    cmbStopBits_->setObjectName(QStringLiteral("stopBitsCombo"));
    // The enumeration value is not the number shown: OneAndHalfStop is 3 while TwoStop is 2. Code
    // that needs the setting must read the item data, not the text or the row.
    fillLineCombo(cmbStopBits_,
                  {{"1", QSerialPort::OneStop, false},
                   {"1.5", QSerialPort::OneAndHalfStop, false},
                   {"2", QSerialPort::TwoStop, false}},
                  settings_.value(kKeyStopBits, QStringLiteral("1")).toString());
    cmbParity_ = new QComboBox(central);
    cmbParity_->setObjectName(QStringLiteral("parityCombo"));
    // QT_TR_NOOP only marks the names for translation and leaves them in English, which is what
    // gets stored; fillLineCombo() translates the shown text. Row and value differ here too:
    // EvenParity is row 1 with value 2.
    fillLineCombo(cmbParity_,
                  {{QT_TR_NOOP("NoParity"), QSerialPort::NoParity, true},
                   {QT_TR_NOOP("EvenParity"), QSerialPort::EvenParity, true},
                   {QT_TR_NOOP("OddParity"), QSerialPort::OddParity, true},
                   {QT_TR_NOOP("SpaceParity"), QSerialPort::SpaceParity, true},
                   {QT_TR_NOOP("MarkParity"), QSerialPort::MarkParity, true}},
                  settings_.value(kKeyParity, QStringLiteral("NoParity")).toString());
    cmbFlowControl_ = new QComboBox(central);
    cmbFlowControl_->setObjectName(QStringLiteral("flowControlCombo"));
    fillLineCombo(cmbFlowControl_,
                  {{QT_TR_NOOP("NoControl"), QSerialPort::NoFlowControl, true},
                   {QT_TR_NOOP("HardwareControl"), QSerialPort::HardwareControl, true},
                   {QT_TR_NOOP("SoftwareControl"), QSerialPort::SoftwareControl, true}},
                  settings_.value(kKeyFlowControl, QStringLiteral("NoControl")).toString());

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    // The switch spans both rows: captions stand in row 0, their boxes in row 1.
    grid->addWidget(switch_, 0, 0, 2, 1);
    // Each caption names its box for screen readers.
    const auto caption = [central](const QString& text, QWidget* box) {
        auto* label = new QLabel(text, central);
        label->setBuddy(box);
        return label;
    };
    grid->addWidget(caption(tr("PortName"), cmbPortName_), 0, 1);
    grid->addWidget(cmbPortName_, 1, 1);
    // The baud rate takes columns 2 and 3, so the data bits start at column 4.
    grid->addWidget(caption(tr("BaudRate"), cmbBaudRate_), 0, 2, 1, 2);
    grid->addWidget(cmbBaudRate_, 1, 2, 1, 2);
    grid->addWidget(caption(tr("DataBits"), cmbDataBits_), 0, 4);
    grid->addWidget(cmbDataBits_, 1, 4);
    grid->addWidget(caption(tr("StopBits"), cmbStopBits_), 0, 5);
    grid->addWidget(cmbStopBits_, 1, 5);
    grid->addWidget(caption(tr("Parity"), cmbParity_), 0, 6);
    grid->addWidget(cmbParity_, 1, 6);
    grid->addWidget(caption(tr("FlowControl"), cmbFlowControl_), 0, 7);
    grid->addWidget(cmbFlowControl_, 1, 7);
    // The stretching column at the end takes the spare width and keeps the boxes together on the
    // left.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 8, 2, 1);

    receivedBytes_ = valueLabel(QStringLiteral("receivedBytesLabel"), central);
    receivedPerSecond_ = valueLabel(QStringLiteral("receivedPerSecondLabel"), central);
    sentBytes_ = valueLabel(QStringLiteral("sentBytesLabel"), central);
    sentPerSecond_ = valueLabel(QStringLiteral("sentPerSecondLabel"), central);
    clearStatistics_ = new QPushButton(tr("Clear Statistics"), central);
    clearStatistics_->setObjectName(QStringLiteral("clearStatisticsButton"));
    auto* statistics = new QHBoxLayout;
    statistics->addWidget(new QLabel(tr("Received:"), central));
    statistics->addWidget(receivedBytes_);
    statistics->addSpacing(10);
    statistics->addWidget(new QLabel(tr("Bytes"), central));
    statistics->addWidget(receivedPerSecond_);
    statistics->addSpacing(10);
    statistics->addWidget(new QLabel(tr("Bytes/s"), central));
    statistics->addWidget(generateVerticalLine(central));
    statistics->addWidget(new QLabel(tr("Transmitted:"), central));
    statistics->addWidget(sentBytes_);
    statistics->addSpacing(10);
    statistics->addWidget(new QLabel(tr("Bytes"), central));
    statistics->addWidget(sentPerSecond_);
    statistics->addSpacing(10);
    statistics->addWidget(new QLabel(tr("Bytes/s"), central));
    statistics->addStretch();
    statistics->addWidget(clearStatistics_);

    // This state is not saved, so each new window starts in hex.
    hexBox_ = new QCheckBox(tr("Hex"), central);
    hexBox_->setObjectName(QStringLiteral("receiveHexBox"));
    hexBox_->setChecked(true);
    clearReceived_ = new QPushButton(tr("Clear Received"), central);
    clearReceived_->setObjectName(QStringLiteral("clearReceivedButton"));
    auto* receiveRow = new QHBoxLayout;
    receiveRow->addWidget(hexBox_);
    receiveRow->addStretch();
    receiveRow->addWidget(clearReceived_);

    auto* splitter = new QSplitter(Qt::Vertical, central);
    receivePane_ = new PlainTextEditWithFile(splitter);
    receivePane_->setObjectName(QStringLiteral("receivePane"));
    receivePane_->setAccessibleName(tr("Received data"));
    receivePane_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The tabs must exist before the tab builders run, because these use them as the parent of
    // their pages.
    tabs_ = new QTabWidget(splitter);
    tabs_->addTab(buildSingleTransmitTab(), tr("Single Transmit"));
    multiSendPanel_ = new WidgetMultiSend(port_, tabs_);
    multiSendPanel_->setObjectName(QStringLiteral("multiSendPanel"));
    tabs_->addTab(multiSendPanel_, tr("Multi Transmit"));
    tabs_->addTab(buildCheckSumTab(), tr("Check Sum"));
    // These two calls settle the order, pane at index 0 and tabs at index 1, on which the stretch
    // and collapse calls below depend.
    splitter->addWidget(receivePane_);
    splitter->addWidget(tabs_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, true);
    splitter->setCollapsible(1, true);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(grid);
    layout->addLayout(statistics);
    layout->addLayout(receiveRow);
    layout->addWidget(splitter);
}

// Joins an editor, a send panel and a hex input filter. The three know each other only through
// callables, so the panel needs no knowledge of the editor's type.
QWidget* ZUiSerialPortAssistant::buildSingleTransmitTab()
{
    auto* page = new QWidget(tabs_);
    singleSendEdit_ = new QPlainTextEdit(page);
    singleSendEdit_->setObjectName(QStringLiteral("singleSendEdit"));
    singleSendEdit_->setAccessibleName(tr("Data to send"));
    // A local copy lets the lambda capture the editor itself instead of this window.
    QPlainTextEdit* edit = singleSendEdit_;
    singleSendPanel_ = new ZTransmitDataWidget(port_, [edit] { return edit->toPlainText(); }, page);
    singleSendPanel_->setObjectName(QStringLiteral("singleSendPanel"));
    ZTransmitDataWidget* panel = singleSendPanel_;
    // Created after the panel because the filter asks it whether hex is on. The callable reads the
    // state at the time of the call, so toggling the box needs no further wiring.
    new ZHexInputFilter(singleSendEdit_, [panel] { return panel->isHex(); });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(singleSendEdit_);
    layout->addWidget(singleSendPanel_, 0, Qt::AlignRight);
    return page;
}

// The sum is worked out on a click of the button, not while the user types.
QWidget* ZUiSerialPortAssistant::buildCheckSumTab()
{
    auto* page = new QWidget(tabs_);
    checkSumInput_ = new QPlainTextEdit(page);
    checkSumInput_->setObjectName(QStringLiteral("checkSumInput"));
    checkSumInput_->setAccessibleName(tr("Bytes to sum"));
    auto* calculate = new QPushButton(tr("Calculate"), page);
    calculate->setObjectName(QStringLiteral("calculateButton"));
    checkSumResult_ = new QLineEdit(page);
    checkSumResult_->setObjectName(QStringLiteral("checkSumResult"));
    checkSumResult_->setReadOnly(true);
    checkSumResult_->setPlaceholderText(tr("Little Endian"));
    // Leaves room for eight hex pairs with seven spaces between them, 23 characters, plus 30
    // pixels. That fits the eight bytes calculateCheckSum() writes.
    checkSumResult_->setMinimumWidth(
        checkSumResult_->fontMetrics().horizontalAdvance(QStringLiteral("00 00 00 00 00 00 00 00")) + 30);
    checkSumCount_ = new QLabel(page);
    checkSumCount_->setObjectName(QStringLiteral("checkSumCount"));

    auto* right = new QVBoxLayout;
    right->addWidget(calculate);
    right->addWidget(checkSumResult_);
    right->addWidget(checkSumCount_);
    right->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(checkSumInput_, 3);
    layout->addLayout(right, 1);

    connect(calculate, &QPushButton::clicked, this, &ZUiSerialPortAssistant::calculateCheckSum);
    return page;
}

bool ZUiSerialPortAssistant::changeStatus(bool open)
{
    if (!open) {
        // Closing a port that is not open counts as success.
        if (port_->isOpen())
            port_->close();
        return true;
    }
    // A second click cannot come in while this runs, since openPort() disables the switch and the
    // action first.
    return openPort(true);
}

// Returns true only if the port is open at the end of the call. False can also mean that the
// request was put off, not that it failed.
bool ZUiSerialPortAssistant::connectAutomatically()
{
    if (port_->isOpen())
        return true;
    // Another opening runs in its waits, or its box is up: it decides
    // first, and this one follows when it has failed.
    if (opening_) {
        // Read and reset by restoreControls in openPort(). Several requests during one opening
        // lead to a single follow-up.
        connectWhenOpeningEnds_ = true;
        return false;
    }
    return openPort(false);
}

// Locks the controls, copies the settings to the port, opens it, tells a failure and unlocks the
// controls. The waits of open() and the error box run event loops, so other slots of this window
// can run in the middle of it.
bool ZUiSerialPortAssistant::openPort(bool userAsked)
{
    actionConnect_->setEnabled(false);
    switch_->setEnabled(false);
    // Must be set before anything here can run an event loop: handlePortsChanged() and
    // connectAutomatically() test it to see that an opening is under way.
    opening_ = true;
    // Each way out of this function has to call this, or the switch stays disabled and later
    // automatic requests are only noted.
    const auto restoreControls = [this] {
        opening_ = false;
        actionConnect_->setEnabled(true);
        switch_->setEnabled(true);
        // The request is taken and cleared before it is acted on, so it is followed once. The
        // queued call runs after openPort() has returned and opening_ is false; a direct call
        // would nest one opening in another.
        const bool connectNow = connectWhenOpeningEnds_;
        connectWhenOpeningEnds_ = false;
        // Asked while this opening ran: once it is over (a box of the
        // user's closed), unless the port is open by then or auto-connect
        // (which has the port watch for its device) was switched off.
        if (connectNow && port_->isProbingGivenUpPort())
            QMetaObject::invokeMethod(this, &ZUiSerialPortAssistant::connectAutomatically, Qt::QueuedConnection);
    };

    // The name and the settings are copied before open() starts to wait, because a port scan
    // during the waits may refill the name box.
    port_->setPortName(cmbPortName_->currentText());
    bool isNumber = false;
    const QString rateText = cmbBaudRate_->currentText();
    const int rate = rateText.toInt(&isNumber);
    // Both tests are needed. "fast" and "3000000000", which overflows an int, leave isNumber
    // false, while "0" and "-9600" do parse and are caught by the lower limit.
    if (!isNumber || rate < 1) {
        // Opening at whatever rate the port had before would talk to the
        // device at a rate the user did not choose.
        zWarning() << "baud rate is no number:" << rateText;
        tellOpenFailure(
            tr("The baud rate \"%1\" is not a valid number. The serial port was not opened.").arg(rateText),
            userAsked, QMessageBox::Warning);
        // The click has already checked the button, and open() was never called on this path, so
        // the marks are taken back by hand.
        actionConnect_->setChecked(false);
        switch_->setChecked(false);
        restoreControls();
        return false;
    }
    port_->setBaudRate(rate, QSerialPort::AllDirections);
    // The item data holds plain integers, so each value is cast back to its enumeration: the row
    // "1.5" carries 3 and becomes OneAndHalfStop.
    port_->setDataBits(QSerialPort::DataBits(cmbDataBits_->currentData().toInt()));
    port_->setStopBits(QSerialPort::StopBits(cmbStopBits_->currentData().toInt()));
    port_->setParity(QSerialPort::Parity(cmbParity_->currentData().toInt()));
    port_->setFlowControl(QSerialPort::FlowControl(cmbFlowControl_->currentData().toInt()));

    // Nobody waits for an automatic opening: a port that another program
    // holds is tried again when the watch looks at it.
    const bool opened = port_->open(kOpenAttempts, !userAsked);
    if (!opened) {
        // A node may be there before its device works, or another program
        // may let the port go; with auto-connect on, it is watched for its
        // device, while a box of the user's is up too, never given up.
        port_->watchForDevice();
        // A user gets the cause and a remedy to act on; the automatic texts say instead that the
        // port will be connected later. A port held by another program has its own text, as its
        // remedy lies with that program.
        if (userAsked)
            tellOpenFailure(openFailureText(), true, QMessageBox::Critical);
        else if (port_->isHeldByAnotherProgram())
            tellOpenFailure(tr("The serial port %1 is in use by another program; it is connected as soon as "
                               "that program lets it go.")
                                .arg(port_->portName()),
                            false, QMessageBox::Critical);
        else
            tellOpenFailure(tr("The serial port %1 could not be opened (%2); it is connected as soon as its "
                               "device answers.")
                                .arg(port_->portName(), port_->errorName()),
                            false, QMessageBox::Critical);
        // setChecked() emits neither clicked nor triggered, so this does not run
        // changeStatus(false).
        actionConnect_->setChecked(false);
        switch_->setChecked(false);
    }
    // Comes last, after the box is closed: until then opening_ holds back automatic requests.
    restoreControls();
    return opened;
}

// The icon matters only for the box; an automatic failure is told as plain status text.
void ZUiSerialPortAssistant::tellOpenFailure(const QString& text, bool userAsked, QMessageBox::Icon icon)
{
    if (userAsked) {
        QMessageBox box(icon, tr("Error"), text, QMessageBox::Ok, ZMessageManager::dialogParent(this));
        // Returns only when the user has closed the box, so openPort() waits here with its
        // controls still locked.
        box.exec();
        return;
    }
    // A box nobody asked for would stand in the user's way (and keep the
    // program from closing: a window under a modal box takes no close); the
    // status channel (the log window and file) tells it once, and again
    // only when the failure changes.
    if (automaticFailureTold_ == text)
        return;
    // The finished text is compared, and it holds the port name and, for a port that is not held,
    // the error name. The same port failing in the same way stays silent; another port or error is
    // told. handleStatusChanged() clears the memory once the port opens.
    automaticFailureTold_ = text;
    ZMessageManager::showStatus(text);
}

// Tests the causes from the most specific to the general one: held by another program, no
// permission, anything else. Each text ends with the error code.
QString ZUiSerialPortAssistant::openFailureText() const
{
    const QString code = port_->errorName();
    // A refused open is either a port this user may not use or one that
    // another program holds; the two want different remedies.
    if (port_->isHeldByAnotherProgram())
        return tr("Failed to open the serial port %1: it is in use by another program. Close that program, or "
                  "choose another port, and try again.")
                   .arg(cmbPortName_->currentText())
            + QStringLiteral(" Error code:") + code;
    // Has to follow the test for another program, since a held port can be refused with this same
    // error and would get the wrong remedy.
    if (port_->error() == QSerialPort::PermissionError) {
        const QString device = QDir::toNativeSeparators(port_->deviceFileName());
        // QFileInfo::group() is empty where files have no group, as on Windows, and the shorter
        // text is used then. For a device of the group "dialout" the longer text names that group.
        const QString group = QFileInfo(port_->deviceFileName()).group();
        // arg() with several strings replaces the markers in one pass, so a "%2" inside a port
        // name is not taken for a marker.
        return (group.isEmpty()
                    ? tr("Failed to open the serial port %1: you are not permitted to read and write %2. Ask "
                         "for access to the port and try again.")
                          .arg(cmbPortName_->currentText(), device)
                    : tr("Failed to open the serial port %1: you are not permitted to read and write %2. Ask "
                         "for access to the port (usually membership of the group \"%3\") and try again.")
                          .arg(cmbPortName_->currentText(), device, group))
            + QStringLiteral(" Error code:") + code;
    }
    // The whole text, runs of spaces included, is the key of its translation. Changing even one
    // space makes tr() miss a translation made for it.
    return tr("Failed to open the serial port,                                                              please "
              "check whether the serial port driver                                                               "
              "is normal or whether the current serial port is occupied.Error code:")
        + code;
}

// With updateUi false only the port changes and the window keeps the user's choice, which
// restoreBaudrate() can then bring back. The result is the port's answer.
bool ZUiSerialPortAssistant::setCurrentBaudrate(int rate, bool updateUi)
{
    if (updateUi) {
        const QString text = QString::number(rate);
        // A rate missing from the list, say 250000, gives -1; it is appended and its row, count()
        // - 1, is selected.
        int index = cmbBaudRate_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            cmbBaudRate_->addItem(text);
            index = cmbBaudRate_->count() - 1;
        }
        // A change of the text here also stores the rate as the current one, through the
        // connection made in the constructor.
        cmbBaudRate_->setCurrentIndex(index);
    }
    return port_->setBaudRate(rate, QSerialPort::AllDirections);
}

// Undoes a setCurrentBaudrate() that left the window alone, as the combo still shows the user's
// rate.
void ZUiSerialPortAssistant::restoreBaudrate()
{
    const int rate = cmbBaudRate_->currentText().toInt();
    port_->setBaudRate(rate, QSerialPort::AllDirections);
    // Logs the wanted rate beside the one the port reports, so a rate that was not taken over
    // shows in the log.
    zDebug().noquote().nospace() << "restore baudrate:ui " << rate << " actual:"
                                 << port_->baudRate(QSerialPort::AllDirections);
}

// The box is read for each chunk, so toggling it affects what arrives from then on; text already
// in the pane is not converted.
void ZUiSerialPortAssistant::handleArrivedData(QByteArray data)
{
    // Each chunk is a line of its own; the chunks of one refresh of the
    // pane go into it together.
    if (hexBox_->isChecked()) {
        receivePane_->queuePlainText(ZAlgo::HexToString(data));
        return;
    }
    // One decoder for the whole stream: a character split between two
    // chunks comes out whole with the second one.
    if (!decoder_)
        decoder_.reset(QTextCodec::codecForLocale()->makeDecoder());
    // With a UTF-8 locale, a chunk ending in C3 yields nothing for that byte yet; the decoder
    // keeps it, and a next chunk starting with A9 completes the "é". A decoder made anew for each
    // chunk would lose such characters.
    receivePane_->queuePlainText(decoder_->toUnicode(data));
}

// Rebuilds the port list and keeps the choice if it is still listed. A chosen port that vanishes
// is replaced by the first one; the givenUpPortAnswers handler selects it again when its device is
// back.
void ZUiSerialPortAssistant::handlePortsChanged(QStringList portNames)
{
    // Must be read before clear() empties the box.
    const QString current = cmbPortName_->currentText();
    cmbPortName_->clear();
    if (!portNames.isEmpty()) {
        cmbPortName_->addItems(portNames);
        // With "COM4" chosen, the new list COM3, COM4 gives index 1 and keeps it; a list of COM3
        // alone gives -1 and so row 0. An empty list leaves the box empty.
        const int index = portNames.indexOf(current);
        cmbPortName_->setCurrentIndex(index >= 0 ? index : 0);
    }
    // The open attempts wait in local event loops, in which the scan goes on.
    if (opening_)
        return;
    // Without a port there is nothing to open, so both controls are disabled. During an opening
    // this is skipped, and openPort() enables them at its end.
    const bool any = !portNames.isEmpty();
    switch_->setEnabled(any);
    actionConnect_->setEnabled(any);
}

// Brings the window in line with the port, also when the port was opened or closed by something
// other than a click here.
void ZUiSerialPortAssistant::handleStatusChanged(bool isOpen)
{
    if (isOpen)
        automaticFailureTold_.clear();
    // The boxes are locked while the port is open because openPort() is what copies them to the
    // port; a change made meanwhile would show a setting that is not in force. The casts give the
    // list a single element type.
    for (QComboBox* combo : {static_cast<QComboBox*>(cmbPortName_), static_cast<QComboBox*>(cmbBaudRate_),
                             cmbDataBits_, cmbStopBits_, cmbParity_, cmbFlowControl_})
        combo->setEnabled(!isOpen);
    actionConnect_->setChecked(isOpen);
    switch_->setChecked(isOpen);
}

// Runs on each statisticsUpdated and after the clear button. The port keeps the counters; the
// labels hold only their text.
void ZUiSerialPortAssistant::updateStatistics()
{
    receivedBytes_->setText(QString::number(port_->receivedBytes()));
    receivedPerSecond_->setText(QString::number(port_->receivedPerSecond()));
    sentBytes_->setText(QString::number(port_->sentBytes()));
    sentPerSecond_->setText(QString::number(port_->sentPerSecond()));
}

void ZUiSerialPortAssistant::calculateCheckSum()
{
    // The input is text, so it is converted to bytes before the sum is taken.
    const QByteArray bytes = ZAlgo::StringToHex(checkSumInput_->toPlainText());
    const quint64 sum = ZAlgo::getCheckSum(bytes.constData(), bytes.size());
    // qToLittleEndian() writes all eight bytes of a quint64 without checking the room, so the
    // buffer must have that size.
    QByteArray littleEndian(8, '\0');
    // The lowest byte comes first, whatever the byte order of the machine: a sum of 0x0102 is
    // shown as the bytes 02 01 and six zeros.
    qToLittleEndian(sum, littleEndian.data());
    checkSumResult_->setText(ZAlgo::HexToString(littleEndian));
    // Counts the converted bytes, not the characters typed, which shows how the input was
    // understood.
    checkSumCount_->setText(tr("Total bytes: ") + QString::number(bytes.size()));
}

bool ZUiSerialPortAssistant::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, since only a mouse event may be read as a QMouseEvent.
    // The test for an enabled box keeps the port from being changed while it is open.
    if (watched == cmbPortName_ && event->type() == QEvent::MouseButtonRelease && cmbPortName_->isEnabled()
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        askUnlistedPort();
        // Ends the event here, so the box does not handle the right click as well.
        return true;
    }
    // The remaining events must go on to the base class, or its own filtering would stop working.
    return ZMainWindow::eventFilter(watched, event);
}

void ZUiSerialPortAssistant::askUnlistedPort()
{
    // Tells a cancelled dialog from an accepted one; a cancelled or blank entry changes nothing.
    bool accepted = false;
    const QString name = ZInputDialog::getText(this, tr("Serial Port"),
                                               tr("Name or path of a serial port that is not listed:"),
                                               QLineEdit::Normal, QString(), &accepted)
                             .trimmed();
    if (!accepted || name.isEmpty())
        return;
    port_->addUnlistedPort(name);
    // The name is looked up, not inserted: the box gets its items from handlePortsChanged(), so
    // the entry is found only if the port has announced it by now.
    const int index = cmbPortName_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        cmbPortName_->setCurrentIndex(index);
        return;
    }
    // Reached when the port did not list the name; the earlier choice is not touched here.
    QMessageBox::warning(ZMessageManager::dialogParent(this), tr("Error"), tr("There is no serial port \"%1\".").arg(name));
}
