#include "products/quenvira/widgetsetting.h"

#include "common/widgets/zvtoolbarwidget.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "device_link/system/product.h"
#include "device_link/system/settingsoperation.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quenvira {

namespace {

constexpr int kFrameBytes = int(sizeof(ProtocolParameter::Frame_t));
constexpr Qt::MatchFlags kExactText = Qt::MatchExactly | Qt::MatchCaseSensitive;

// An option row: the label in column 0, one radio button per option in a
// horizontal box in column 1; option id = position; the first is checked.
QButtonGroup* addOptionRow(QGridLayout* grid, int row, const QString& label, const QStringList& options,
                           QWidget* parent)
{
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    auto* box = new QHBoxLayout;
    for (int id = 0; id < options.size(); ++id) {
        auto* button = new QRadioButton(options.at(id), parent);
        group->addButton(button, id);
        box->addWidget(button);
    }
    box->addStretch();
    group->button(0)->setChecked(true);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addLayout(box, row, 1);
    return group;
}

QSpinBox* makeSpinBox(int minimum, int maximum, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// Checks the option of that id; a value without an option is logged and
// leaves the group as it was.
void checkOption(QButtonGroup* group, int id, const char* illegalText)
{
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
    else
        zWarning().noquote() << illegalText << id;
}

} // namespace

const QStringList WidgetSetting::kInitialBaudrates = {"115200",  "230400",  "460800",  "921600",  "1000000",
                                                      "1382400", "1843200", "2000000", "2764800", "3000000"};

WidgetSetting::WidgetSetting(QWidget* parent)
    : ZMainWindow(ZIconsManager::schemeIcon(EIconGeneral::kProductSetting), tr("Quenvira Setting"), parent)
{
    ProtocolParameter::createInstance(nullptr); // the product handle has made it already
    baudrates_.insert(ProtocolParameter::kInterfaceUart, Product::kBaudrateStrings);
    baudrates_.insert(ProtocolParameter::kInterfaceCan,
                      {"100000", "250000", "500000", "1000000", "2000000", "3000000"});

    QWidget* central = centralWidget();
    auto* layout = new QHBoxLayout(central);

    auto* buttons = new ZVToolBarWidget(central);
    readButton_ = buttons->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kRead), tr("Read Parameter"));
    writeButton_ = buttons->addToolButton(ZIconsManager::schemeIcon(EIconGeneral::kWrite), tr("Write Parameter"));
    layout->addWidget(buttons);

    auto* right = new QVBoxLayout;
    auto* grid = new QGridLayout;
    localTime_ = new QLabel(central);
    localTime_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(new QLabel(tr("Local Time(ms)"), central), 0, 0);
    grid->addWidget(localTime_, 0, 1);
    id_ = makeSpinBox(0, 255, 0, central);
    grid->addWidget(new QLabel(tr("ID"), central), 1, 0);
    grid->addWidget(id_, 1, 1);
    baudrate_ = new QComboBox(central);
    baudrate_->addItems(kInitialBaudrates);
    grid->addWidget(new QLabel(tr("Baudrate"), central), 2, 0);
    grid->addWidget(baudrate_, 2, 1);
    interface_ = addOptionRow(grid, 3, tr("Interface"), {tr("UART"), tr("CAN")}, central);
    output_ = addOptionRow(grid, 4, tr("Output"), {tr("ACTIVE"), tr("INQUIRE")}, central);
    range_ = addOptionRow(grid, 5, tr("Range"), {tr("SHORT"), tr("MEDIUM"), tr("LONG")}, central);
    right->addLayout(grid);

    auto* fov = new QGroupBox(tr("FOV"), central);
    auto* fovGrid = new QGridLayout(fov);
    fovX_ = makeSpinBox(15, 27, 27, fov);
    fovXOffset_ = makeSpinBox(-6, 6, 0, fov);
    fovY_ = makeSpinBox(15, 27, 27, fov);
    fovYOffset_ = makeSpinBox(-6, 6, 0, fov);
    const QList<QPair<QString, QPair<QSpinBox*, QSpinBox*>>> fovRows = {{tr("X"), {fovX_, fovXOffset_}},
                                                                          {tr("Y"), {fovY_, fovYOffset_}}};
    for (int row = 0; row < fovRows.size(); ++row) {
        fovGrid->addWidget(new QLabel(fovRows.at(row).first, fov), row, 0);
        fovGrid->addWidget(fovRows.at(row).second.first, row, 1);
        fovGrid->addWidget(new QLabel(tr("Offset"), fov), row, 2);
        fovGrid->addWidget(fovRows.at(row).second.second, row, 3);
    }
    right->addWidget(fov);
    right->addStretch();
    layout->addLayout(right, 1);

    statusBar()->show();

    connect(interface_, &QButtonGroup::idClicked, this, &WidgetSetting::updateBaudrates);
    connect(readButton_, &QToolButton::clicked, this, [this] {
        runButton(readButton_, &WidgetSetting::readParameter, tr("Read parameter failed,"),
                  tr("Read parameter succeeded"));
    });
    connect(writeButton_, &QToolButton::clicked, this, [this] {
        runButton(writeButton_, &WidgetSetting::writeParameter, tr("Write parameter failed,"),
                  tr("Write parameter succeeded"));
    });
    // Queued: a reply's protocol switch has run in this thread by then.
    connect(ProtocolParameter::me, &ProtocolBase::dataParseFinished, this, &WidgetSetting::keepReading,
            Qt::QueuedConnection);

    handleConnectionStatusChanged(isConnected());
}

void WidgetSetting::handleConnectionStatusChanged(bool connected)
{
    centralWidget()->setEnabled(connected);
}

void WidgetSetting::handleVisibleChanged(bool visible)
{
    if (ProtocolParameter::me)
        ProtocolParameter::me->setIsUsingForRead(visible);
}

void WidgetSetting::hideEvent(QHideEvent* event)
{
    ZMainWindow::hideEvent(event);
    // Hidden without a close (the product stopped being current): replies
    // are no longer wanted either.
    if (!event->spontaneous())
        handleVisibleChanged(false);
}

void WidgetSetting::keepReading()
{
    if (isVisible())
        handleVisibleChanged(true);
}

template <typename Signal>
QString WidgetSetting::exchange(const QByteArray& command, int waitMs, Signal signal)
{
    return requestErrorText(
        ProtocolParameter::me->request(*this, command, waitMs, signal, [this] { return isVisible(); }));
}

void WidgetSetting::runButton(QToolButton* button, QString (WidgetSetting::*operation)(), const QString& failed,
                             const QString& succeeded)
{
    runReportedOperation(button, statusBar(), [this, operation] { return (this->*operation)(); }, failed, succeeded);
}

QString WidgetSetting::readParameter()
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    const int waitMs = msWaitReturnInfo(kFrameBytes, kReadExtraMs);
    const QString error = exchange(protocol->updateReadCommand(), waitMs, &ProtocolParameter::dataFrameReceived);
    if (!error.isEmpty())
        return error;
    updateUI(protocol->receivedFrame());
    return QString();
}

QString WidgetSetting::writeParameter()
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    ProtocolParameter::Frame_t& frame = protocol->writeFrame_;
    frame.command = quint8(frame.command & ~ProtocolParameter::kCommandRead);
    frame.id = quint8(id_->value());
    frame.mode.setInterface(interface_->checkedId());
    frame.mode.setOutput(output_->checkedId());
    frame.mode.setRange(range_->checkedId());
    bool isNumber = false;
    const uint rate = baudrate_->currentText().toUInt(&isNumber);
    frame.baudRate.set(isNumber ? rate : 0);
    frame.fovX = quint8(fovX_->value());
    frame.fovXOffset = qint8(fovXOffset_->value());
    frame.fovY = quint8(fovY_->value());
    frame.fovYOffset = qint8(fovYOffset_->value());
    frame.updateCheckSum();
    const ProtocolParameter::Frame_t sent = frame;

    const int waitMs = msWaitReturnInfo(kFrameBytes, kWriteExtraMs);
    const QString error = exchange(sent.toByteArray(), waitMs, &ProtocolBase::dataParseFinished);
    if (!error.isEmpty())
        return error;

    const ProtocolParameter::Frame_t received = protocol->receivedFrame();
    updateUI(received);
    QString differing;
    const auto compare = [&differing](bool same, const char* name) {
        if (!same)
            differing += QLatin1String(name);
    };
    compare(received.id == sent.id, "id");
    compare(received.mode.interface_() == sent.mode.interface_(), "mode.interface_");
    compare(received.mode.output() == sent.mode.output(), "mode.output");
    compare(received.mode.range() == sent.mode.range(), "mode.range");
    compare(received.baudRate.value() == sent.baudRate.value(), "baudRate");
    compare(received.fovX == sent.fovX, "fovX");
    compare(received.fovXOffset == sent.fovXOffset, "fovXOffset");
    compare(received.fovY == sent.fovY, "fovY");
    compare(received.fovYOffset == sent.fovYOffset, "fovYOffset");
    if (differing.isEmpty())
        return QString();
    return differing + QStringLiteral("  write failed.");
}

void WidgetSetting::updateUI(const ProtocolParameter::Frame_t& frame)
{
    id_->setValue(frame.id);
    localTime_->setText(QString::number(frame.localTime.value()));
    checkOption(interface_, frame.mode.interface_(), "Interface mode is illegal.");
    updateBaudrates(frame.mode.interface_());
    checkOption(output_, frame.mode.output(), "Output mode is illegal.");
    checkOption(range_, frame.mode.range(), "Range mode is illegal.");

    const QString rate = QString::number(frame.baudRate.value());
    const int index = baudrate_->findText(rate, kExactText);
    if (index >= 0)
        baudrate_->setCurrentIndex(index);
    else
        zWarning().noquote() << "Baudrate is illegal." << rate;

    fovX_->setValue(frame.fovX);
    fovXOffset_->setValue(frame.fovXOffset);
    fovY_->setValue(frame.fovY);
    fovYOffset_->setValue(frame.fovYOffset);
}

void WidgetSetting::updateBaudrates(int interface)
{
    if (interface == appliedInterface_)
        return;
    appliedInterface_ = interface;
    const QString current = baudrate_->currentText();
    baudrate_->clear();
    baudrate_->addItems(baudrates_.value(interface));
    const int index = baudrate_->findText(current, kExactText);
    if (index >= 0)
        baudrate_->setCurrentIndex(index);
}

} // namespace Quenvira
