/*
 * Runs one send item: the button and the timer both call send(), which hands the current text and
 * hex state to ZTransmitDataWidget, and the port's status signal is passed on to the controls. A
 * name typed by the user goes through handleNameEdited(), which refuses it or calls setName() to
 * move the stored settings. Only the text is stored here; the other values are read by the owner
 * through data(). An empty name ends the item: it emits removed() and is deleted later from the
 * event loop.
 */
#include "device_link/serial/widgetsinglesend.h"

#include "common/widgets/zbuttontexteditable.h"
#include "common/zmessagemanager.h"
#include "device_link/serial/zhexinputfilter.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/ztransmitdatawidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTextCodec>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const QString WidgetSingleSend::kGroup = QStringLiteral("SerialPort/MultiSend");

WidgetSingleSend::WidgetSingleSend(ZSerialPort* port, const Data& data, QWidget* parent)
    : WidgetSingleSend(port, data, kGroup, parent)
{
}

WidgetSingleSend::WidgetSingleSend(ZSerialPort* port, const Data& data, const QString& group,
                                   QWidget* parent)
    : QWidget(parent)
    , port_(port)
    , group_(group)
    , name_(data.name)
    , nameButton_(new ZButtonTextEditable(data.name, this))
    , contentEdit_(new QPlainTextEdit(data.content, this))
    , hexBox_(new QCheckBox(tr("Hex"), this))
    , timedBox_(new QCheckBox(tr("Timed Send(ms)"), this))
    , periodBox_(new QSpinBox(this))
    , detailsToggle_(new QToolButton(this))
    , timer_(new QTimer(this))
{
    nameButton_->setObjectName(QStringLiteral("nameButton"));
    contentEdit_->setObjectName(QStringLiteral("contentEdit"));
    contentEdit_->setAccessibleName(contentName(name_));
    hexBox_->setObjectName(QStringLiteral("hexBox"));
    timedBox_->setObjectName(QStringLiteral("timedBox"));
    periodBox_->setObjectName(QStringLiteral("periodBox"));
    detailsToggle_->setObjectName(QStringLiteral("detailsToggle"));

    ZTransmitDataWidget::setUpSendControls(nameButton_, hexBox_, timedBox_, periodBox_, detailsToggle_, timer_);
    // The values are set before the signals are connected, so no slot of the item reacts to them;
    // applyDetails() is therefore called directly below.
    hexBox_->setChecked(data.hex);
    periodBox_->setValue(data.period);
    detailsToggle_->setChecked(data.showDetails);
    new ZHexInputFilter(contentEdit_, [this] { return hexBox_->isChecked(); });
    // A few lines high: several items fit the terminal's send area at its
    // default size; a longer text scrolls.
    contentEdit_->setMaximumHeight(contentEdit_->fontMetrics().lineSpacing() * kContentLines
                                   + 2 * contentEdit_->frameWidth() + 2 * int(contentEdit_->document()->documentMargin()));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(nameButton_);
    row->addWidget(hexBox_);
    row->addWidget(timedBox_);
    row->addWidget(periodBox_);
    row->addWidget(detailsToggle_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(contentEdit_);

    // send() is virtual, so a click and a timer tick both reach a subclass's override.
    connect(nameButton_, &QPushButton::clicked, this, &WidgetSingleSend::send);
    connect(nameButton_, &ZButtonTextEditable::textEditFinished, this, &WidgetSingleSend::handleNameEdited);
    connect(timer_, &QTimer::timeout, this, &WidgetSingleSend::send);
    ZTransmitDataWidget::connectTimedSend(timedBox_, periodBox_, timer_);
    connect(detailsToggle_, &QToolButton::toggled, this, &WidgetSingleSend::applyDetails);
    applyDetails(data.showDetails);

    // The signal tells only of later changes, so the present state is applied first. Without a
    // port the item is treated as closed.
    handleStatusChanged(isPortOpen());
    if (port_)
        connect(port_, &ZSerialPort::statusChanged, this, &WidgetSingleSend::handleStatusChanged);
}

WidgetSingleSend::~WidgetSingleSend()
{
    // The child widgets still exist here, as QWidget's destructor deletes them afterwards. An item
    // removed by an empty name writes nothing, so its settings do not come back.
    updateSettings();
}

WidgetSingleSend::Data WidgetSingleSend::data() const
{
    Data values;
    values.name = name_;
    values.content = contentEdit_->toPlainText();
    values.hex = hexBox_->isChecked();
    values.period = periodBox_->value();
    values.showDetails = detailsToggle_->isChecked();
    return values;
}

// An empty text passes the checks and removes the item through setName(). A name like "a/b" would
// be stored as "b" below a group "a" and come back as an item "a". nameTaken_ is tested before the
// call because calling an empty std::function throws.
void WidgetSingleSend::handleNameEdited(const QString& text)
{
    if (text == name_)
        return;
    QString refusal;
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')))
        refusal = tr("The name \"%1\" cannot be used: a name must not contain \"/\" or \"\\\".").arg(text);
    else if (!text.isEmpty() && nameTaken_ && nameTaken_(this, text))
        refusal = tr("The name \"%1\" cannot be used: another send item already has it.").arg(text);
    if (refusal.isEmpty()) {
        setName(text);
        return;
    }
    // The settings group is named after the item: such a name would split
    // the group or share it with another item, and an item would be lost.
    nameButton_->setText(name_);
    // The message box runs an event loop of its own, so the old name is put back before it opens
    // and no member is used after it.
    QMessageBox::warning(ZMessageManager::dialogParent(this), tr("Error"), refusal);
}

// The name is not checked here: a caller other than handleNameEdited() must pass one without
// slashes that no other item has.
void WidgetSingleSend::setName(const QString& name)
{
    if (name == name_)
        return;
    nameButton_->setText(name);
    contentEdit_->setAccessibleName(contentName(name));
    // With an empty name the key would be the list's own group, and remove() would take the
    // settings of all its items.
    if (!name_.isEmpty()) {
        QSettings settings;
        settings.setIniCodec(QTextCodec::codecForLocale());
        settings.remove(group_ + QLatin1Char('/') + name_);
    }
    name_ = name;
    // Renaming "A" to "B" has removed the whole group "A"; this writes "B/Content" alone, and the
    // other values follow when the list saves.
    updateSettings();
    if (name_.isEmpty()) {
        // The list lets go of the item first. Deletion is deferred because this may run inside a
        // signal of the name button, a child that would be destroyed with the item.
        emit removed(this);
        deleteLater();
    }
}

QString WidgetSingleSend::contentName(const QString& name)
{
    return tr("%1: data to send").arg(name);
}

void WidgetSingleSend::setContent(const QString& text)
{
    // Setting the same text again would still reset the cursor and the undo history.
    if (text == contentEdit_->toPlainText())
        return;
    contentEdit_->setPlainText(text);
    updateSettings();
}

// An empty text is not written, so content stored earlier stays. The codec has to match the one
// the list reads with, or text beyond ASCII would come back changed.
void WidgetSingleSend::updateSettings()
{
    const QString content = contentEdit_->toPlainText();
    if (name_.isEmpty() || content.isEmpty())
        return;
    QSettings settings;
    settings.setIniCodec(QTextCodec::codecForLocale());
    settings.setValue(group_ + QLatin1Char('/') + name_ + QStringLiteral("/Content"), content);
}

void WidgetSingleSend::handleStatusChanged(bool isOpen)
{
    ZTransmitDataWidget::applyPortStatus(isOpen, nameButton_, timedBox_);
}

bool WidgetSingleSend::isPortOpen() const
{
    return port_ && port_->isOpen();
}

QString WidgetSingleSend::content() const
{
    return contentEdit_->toPlainText();
}

bool WidgetSingleSend::isHex() const
{
    return hexBox_->isChecked();
}

void WidgetSingleSend::stopTimedSend()
{
    timedBox_->setChecked(false);
}

void WidgetSingleSend::editName()
{
    nameButton_->setEditEnabled();
}

// Text and hex state are read at each call, so an edit made during a timed send goes out with the
// next tick.
void WidgetSingleSend::send()
{
    if (port_)
        ZTransmitDataWidget::sendText(port_, contentEdit_->toPlainText(), hexBox_->isChecked(), timedBox_, this);
}

// Hiding the controls does not uncheck them: a timed send goes on while the details are folded
// away.
void WidgetSingleSend::applyDetails(bool show)
{
    hexBox_->setVisible(show);
    timedBox_->setVisible(show);
    periodBox_->setVisible(show);
    contentEdit_->setVisible(show);
    detailsToggle_->setArrowType(show ? Qt::LeftArrow : Qt::RightArrow);
}
