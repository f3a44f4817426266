/*
 * Builds the settings window and carries the sensor's parameters between its editors and the
 * parameter protocol. A read sends the read command and shows the stored reply; a write fills
 * writeFrame_ from the editors, sends it, shows the reply and compares it with what was sent. Both
 * come back through updateUI, which also keeps the frame in shownFrame_ so that a later write can
 * return the mode bits that have no editor.
 */
#include "products/quenvira/widgetsetting.h"

#include "common/widgets/zkeptvalue.h"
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
// A dynamic property marks the kept button, because its id changes with the value it stands for.
const char* const kKeptOption = "keptOption";
// Lies outside the option ids 0 to 2 and the largest two-bit value 3, so looking up a mode value
// does not hit an idle kept button.
constexpr int kKeptOptionId = 1000; // while no value is kept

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
    // The node's value when no option stands for it, shown only then.
    auto* kept = new QRadioButton(parent);
    kept->setProperty(kKeptOption, true);
    kept->hide();
    group->addButton(kept, kKeptOptionId);
    box->addWidget(kept);
    box->addStretch();
    // Needs at least one option, as button(0) would be null for an empty list.
    group->button(0)->setChecked(true);
    auto* caption = new QLabel(label, parent);
    caption->setBuddy(group->button(0));
    grid->addWidget(caption, row, 0);
    grid->addLayout(box, row, 1);
    return group;
}

// A caption that names its editor for screen readers.
QLabel* captionOf(QWidget* editor, const QString& text)
{
    auto* label = new QLabel(text, editor->parentWidget());
    label->setBuddy(editor);
    return label;
}

ZKeptValueSpinBox* makeSpinBox(int minimum, int maximum, int value, QWidget* parent)
{
    auto* box = new ZKeptValueSpinBox(parent);
    box->setChoiceRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// Searches by the property and not by id, since checkOption gives the kept button the id of the
// value it shows. Groups made by addOptionRow have one such button; for another group the result
// is null.
QAbstractButton* keptOption(QButtonGroup* group)
{
    for (QAbstractButton* button : group->buttons()) {
        if (button->property(kKeptOption).toBool())
            return button;
    }
    return nullptr;
}

// Checks the option of that id. A value without an option is logged and
// shown as the node's current one in the group's kept option, whose id
// becomes the value, so that a write sends it back unchanged.
void checkOption(QButtonGroup* group, int id, const char* illegalText)
{
    QAbstractButton* kept = keptOption(group);
    QAbstractButton* button = group->button(id);
    // After an odd value the kept button itself answers to that id. A second reply with range 3
    // then finds it here and must still go the way of a value without an option.
    if (button && button != kept) {
        // The group is exclusive, so this also unchecks the kept button, which then gives up its
        // old id.
        button->setChecked(true);
        kept->hide();
        group->setId(kept, kKeptOptionId);
        return;
    }
    zWarning().noquote() << illegalText << id;
    // Range 3 is such a case: two bits can hold it, but the buttons stop at 2. With id 3 on the
    // checked kept button, checkedId() gives 3 in writeParameter and setRange puts the same bits
    // back.
    group->setId(kept, id);
    kept->setText(ZKeptValue::marked(QString::number(id)));
    kept->show();
    kept->setChecked(true);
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
    // Covers the whole one-byte id field, so no reply can carry an id outside it.
    id_ = makeSpinBox(0, 255, 0, central);
    grid->addWidget(captionOf(id_, tr("ID")), 1, 0);
    grid->addWidget(id_, 1, 1);
    baudrate_ = new QComboBox(central);
    // Stands until the first updateBaudrates call; appliedInterface_ is still kNoInterface then,
    // so that call replaces the list for either interface.
    baudrate_->addItems(kInitialBaudrates);
    grid->addWidget(captionOf(baudrate_, tr("Baudrate")), 2, 0);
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
        QSpinBox* value = fovRows.at(row).second.first;
        QSpinBox* offset = fovRows.at(row).second.second;
        fovGrid->addWidget(captionOf(value, fovRows.at(row).first), row, 0);
        fovGrid->addWidget(value, row, 1);
        fovGrid->addWidget(captionOf(offset, tr("Offset")), row, 2);
        fovGrid->addWidget(offset, row, 3);
        // The captions alone repeat in both rows: "FOV X", "FOV X Offset".
        value->setAccessibleName(QStringLiteral("%1 %2").arg(fov->title(), fovRows.at(row).first));
        // Extends the name just given to the value box and so has to follow it.
        offset->setAccessibleName(QStringLiteral("%1 %2").arg(value->accessibleName(), tr("Offset")));
    }
    right->addWidget(fov);
    right->addStretch();
    layout->addLayout(right, 1);

    statusBar()->show();

    // idClicked follows a click but not setChecked, which is why updateUI calls updateBaudrates
    // itself.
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
    // The status bar lies outside the central widget, so the last outcome stays readable without a
    // connection.
    centralWidget()->setEnabled(connected);
}

void WidgetSetting::handleVisibleChanged(bool visible)
{
    // The protocol's destructor clears me, so a hide that comes after it finds nothing to take
    // out.
    if (ProtocolParameter::me)
        ProtocolParameter::me->setIsUsingForRead(visible);
}

// A spontaneous hide comes from the window system, for instance when the window is minimised; this
// handler leaves reading as it is then.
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
    // The slot is queued, so the window may have been hidden since the reply. Registering then
    // would undo what hideEvent did.
    if (isVisible())
        handleVisibleChanged(true);
}

// A template because the two callers wait for signals of different classes: the read for
// ProtocolParameter's dataFrameReceived, the write for ProtocolBase's dataParseFinished.
// Visibility is handed over as a function, so it can be asked when it is needed and not fixed at
// the time of sending.
template <typename Signal>
QString WidgetSetting::exchange(const QByteArray& command, int waitMs, Signal signal)
{
    return requestErrorText(
        ProtocolParameter::me->request(*this, command, waitMs, signal, [this] { return isVisible(); }));
}

// Takes the operation as a pointer to member, so that both buttons share one way of running and
// reporting. An empty text from the operation means success.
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
    // Reached after a reply only; on an error the editors keep what they showed.
    updateUI(protocol->receivedFrame());
    return QString();
}

// Judges the write by the reply, not by the sending: a reply with other values counts as a failure
// although the exchange worked, and the editors then show the sensor's values in place of the
// user's.
QString WidgetSetting::writeParameter()
{
    ProtocolParameter* protocol = ProtocolParameter::me;
    ProtocolParameter::Frame_t& frame = protocol->writeFrame_;
    // Clears bit 0 alone, which turns the frame into a write; the other command bits stay.
    frame.command = quint8(frame.command & ~ProtocolParameter::kCommandRead);
    frame.id = quint8(id_->value());
    // The mode bits the window does not edit go back as the sensor last
    // reported them.
    if (frameShown_)
        frame.mode.bits = quint8((frame.mode.bits & ProtocolParameter::Mode::kEditedBits)
                                 | (shownFrame_.mode.bits & ~ProtocolParameter::Mode::kEditedBits));
    // The setters touch bits 0 to 3. With a last reported mode of 0xA5 and CAN, INQUIRE and MEDIUM
    // chosen, the upper 0xA0 stays and the choices add 1, 2 and 4, which gives 0xA7.
    frame.mode.setInterface(interface_->checkedId());
    frame.mode.setOutput(output_->checkedId());
    frame.mode.setRange(range_->checkedId());
    // The field has 24 bits, up to 16777215, enough for the highest CAN rate of 3000000.
    frame.baudRate.set(ZKeptValue::chosenNumber(baudrate_));
    frame.fovX = quint8(fovX_->value());
    frame.fovXOffset = qint8(fovXOffset_->value());
    frame.fovY = quint8(fovY_->value());
    frame.fovYOffset = qint8(fovYOffset_->value());
    // Comes after the last field is set; a later change would leave the sum out of date.
    frame.updateCheckSum();
    // frame is a reference to writeFrame_, so the comparison below needs a copy of what went out.
    const ProtocolParameter::Frame_t sent = frame;

    const int waitMs = msWaitReturnInfo(kFrameBytes, kWriteExtraMs);
    const QString error = exchange(sent.toByteArray(), waitMs, &ProtocolBase::dataParseFinished);
    if (!error.isEmpty())
        return error;

    const ProtocolParameter::Frame_t received = protocol->receivedFrame();
    // Runs before the comparison, so the editors show the sensor's state whether or not it took
    // everything.
    updateUI(received);
    // The fields the sensor did not take, by the captions the window shows.
    QStringList differing;
    const auto compare = [&differing](bool same, const QString& caption) {
        if (!same)
            differing << caption;
    };
    const QString fov = tr("FOV");
    // Compared by field and not as whole frames, because command, local time and sum may differ in
    // a good reply. Mode bits 4 to 7 are not compared either.
    compare(received.id == sent.id, tr("ID"));
    compare(received.mode.interface_() == sent.mode.interface_(), tr("Interface"));
    compare(received.mode.output() == sent.mode.output(), tr("Output"));
    compare(received.mode.range() == sent.mode.range(), tr("Range"));
    compare(received.baudRate.value() == sent.baudRate.value(), tr("Baudrate"));
    compare(received.fovX == sent.fovX, QStringLiteral("%1 %2").arg(fov, tr("X")));
    compare(received.fovXOffset == sent.fovXOffset, QStringLiteral("%1 %2 %3").arg(fov, tr("X"), tr("Offset")));
    compare(received.fovY == sent.fovY, QStringLiteral("%1 %2").arg(fov, tr("Y")));
    compare(received.fovYOffset == sent.fovYOffset, QStringLiteral("%1 %2 %3").arg(fov, tr("Y"), tr("Offset")));
    if (differing.isEmpty())
        return QString();
    zWarning().noquote() << "sensor write not taken:" << differing.join(QStringLiteral(", "));
    // A reply with another id and rate ends the text with "ID, Baudrate", in the order of the
    // comparisons above.
    return tr("the sensor did not take %1").arg(differing.join(tr(", ")));
}

void WidgetSetting::updateUI(const ProtocolParameter::Frame_t& frame)
{
    // A value the editors do not offer is shown as the sensor's current one
    // and written back unchanged (ZKeptValue).
    shownFrame_ = frame;
    // Until this is set, a write has no reported mode to draw on and sends the upper bits of
    // writeFrame_ as they stand, 0 at first.
    frameShown_ = true;
    id_->showDeviceValue(frame.id);
    localTime_->setText(QString::number(frame.localTime.value()));
    checkOption(interface_, frame.mode.interface_(), "Interface mode is illegal.");
    // Has to come before the rate is looked up, since it refills the box. 250000, for example, is
    // in the CAN list but not in the initial one, and would be logged as illegal if CAN's list
    // came later.
    updateBaudrates(frame.mode.interface_());
    checkOption(output_, frame.mode.output(), "Output mode is illegal.");
    checkOption(range_, frame.mode.range(), "Range mode is illegal.");

    const QString rate = QString::number(frame.baudRate.value());
    if (baudrate_->findText(rate, kExactText) < 0)
        zWarning().noquote() << "Baudrate is illegal." << rate;
    ZKeptValue::select(baudrate_, rate, frame.baudRate.value());

    fovX_->showDeviceValue(frame.fovX);
    fovXOffset_->showDeviceValue(frame.fovXOffset);
    fovY_->showDeviceValue(frame.fovY);
    fovYOffset_->showDeviceValue(frame.fovYOffset);
}

void WidgetSetting::updateBaudrates(int interface)
{
    // Refilling for the same interface would drop a kept rate that the user has not replaced.
    if (interface == appliedInterface_)
        return;
    appliedInterface_ = interface;
    ZKeptValue::drop(baudrate_);
    const QString current = baudrate_->currentText();
    baudrate_->clear();
    baudrate_->addItems(baudrates_.value(interface));
    // Going from the initial list to CAN's, 1000000 is found and stays selected. 115200 is not
    // found, and the refilled box remains on its first entry, 100000.
    const int index = baudrate_->findText(current, kExactText);
    if (index >= 0)
        baudrate_->setCurrentIndex(index);
}

} // namespace Quenvira
