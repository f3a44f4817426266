#include "device_link/recording/widgetdataplayerbar.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zalgo.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/replaycharger.h"
#include "device_link/recording/replaytag.h"
#include "device_link/recording/sliderwithtag.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSettings>
#include <QTime>
#include <QToolButton>

#include <limits>

WidgetDataPlayerBar* WidgetDataPlayerBar::me = nullptr;
const QString WidgetDataPlayerBar::kReplaySpeedKey = QStringLiteral("ReplaySpeed");

namespace {

ZSerialPort* serialPort()
{
    return ZUiSerialPortAssistant::me ? ZUiSerialPortAssistant::me->serialPortHandle() : nullptr;
}

int toSliderValue(qint64 ms)
{
    return int(qBound<qint64>(0, ms, std::numeric_limits<int>::max()));
}

constexpr qint64 kHourMs = 3600 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

} // namespace

WidgetDataPlayerBar* WidgetDataPlayerBar::createInstance(QWidget* parent)
{
    if (!me)
        me = new WidgetDataPlayerBar(parent);
    return me;
}

WidgetDataPlayerBar::WidgetDataPlayerBar(QWidget* parent)
    : QWidget(parent)
{
    qRegisterMetaType<int64_t>("int64_t");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    speed_ = new QDoubleSpinBox(this);
    speed_->setRange(ReplayCharger::kMinRatio, ReplayCharger::kMaxRatio);
    speed_->setSingleStep(0.1);
    speed_->setDecimals(2);
    speed_->setMinimumWidth(80);
    speed_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bool ok = false;
    const double saved = QSettings().value(kReplaySpeedKey, 1.0).toDouble(&ok);
    speed_->setValue(ok ? saved : 1.0);

    currentTime_ = new QLabel(this);
    totalTime_ = new QLabel(this);

    play_ = new QToolButton(this);
    play_->setCheckable(true);
    play_->setAutoRaise(true);
    play_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kPlay));
    play_->setEnabled(false);

    slider_ = new SliderWithTag(this);
    slider_->setRange(0, 0);

    addStamp_ = new QToolButton(this);
    addStamp_->setIcon(ZIconsManager::schemeIcon(EIconGeneral::kAddTag));
    addStamp_->setToolTip(tr("Add Stamp"));
    addStamp_->hide();

    actionRecording_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kRecording), tr("Data Recording"), this);
    actionRecording_->setCheckable(true);
    actionReplay_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kReplay), tr("Data Replay"), this);
    actionReplay_->setCheckable(true);
    actionExport_ = new QAction(ZIconsManager::schemeIcon(EIconGeneral::kExport), tr("Export Data(Excel)"), this);
    actionExport_->setCheckable(true);

    recorder_ = new RecordingCharger(nullptr);
    replayer_ = new ReplayCharger(nullptr);
    if (ZThreadManager::me) {
        ZThreadManager::moveObjectToThread(recorder_, ZThreadManager::kThreadRecordReplay);
        ZThreadManager::moveObjectToThread(replayer_, ZThreadManager::kThreadRecordReplay);
    } else {
        // Without worker threads both stay here and go with the bar.
        recorder_->setParent(this);
        replayer_->setParent(this);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* speedLabel = new QLabel(tr("Speed"), this);
    speedLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(speedLabel);
    layout->addWidget(speed_);
    layout->addWidget(play_);
    layout->addWidget(currentTime_);
    layout->addWidget(slider_);
    layout->addWidget(totalTime_);
    layout->addWidget(addStamp_);
    layout->addWidget(ZAlgo::verticalLine(this));

    connect(speed_, &QDoubleSpinBox::editingFinished, this, [this] {
        QSettings().setValue(kReplaySpeedKey, speed_->value());
        replayer_->setPlayRatio(speed_->value());
    });
    emit speed_->editingFinished();
    connect(play_, &QToolButton::toggled, this, [this](bool checked) {
        play_->setIcon(ZIconsManager::schemeIcon(checked ? EIconGeneral::kPause : EIconGeneral::kPlay));
    });
    connect(play_, &QToolButton::toggled, replayer_, &ReplayCharger::setStatus, Qt::QueuedConnection);
    connect(replayer_, &ReplayCharger::replayFinished, this, &WidgetDataPlayerBar::handleReplayFinished,
            Qt::QueuedConnection);
    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { currentTime_->setText(formatTime(value, timeFormat_)); });
    connect(slider_, &QSlider::sliderReleased, this, [this] { emit sliderReleased(slider_->value()); });
    connect(this, &WidgetDataPlayerBar::sliderReleased, replayer_, &ReplayCharger::jumpTo, Qt::QueuedConnection);
    connect(replayer_, &ReplayCharger::msChanged, this, &WidgetDataPlayerBar::updateSlide);
    connect(addStamp_, &QToolButton::clicked, this, [this] { slider_->addTag(slider_->value(), QString()); });
    connect(actionExport_, &QAction::toggled, this,
            [](bool checked) { DataExportManager::instance()->handleStatusChanged(checked); });
    connect(replayer_, &ReplayCharger::replayFinished, this, [this] { actionExport_->setChecked(false); });
    connect(actionRecording_, &QAction::toggled, this, [this](bool checked) { actionReplay_->setEnabled(!checked); });
    connect(actionRecording_, &QAction::triggered, this, &WidgetDataPlayerBar::handleRecordingClicked);
    connect(actionReplay_, &QAction::toggled, this, [this](bool checked) { actionRecording_->setEnabled(!checked); });
    connect(actionReplay_, &QAction::triggered, this, &WidgetDataPlayerBar::handleReplayClicked);
}

WidgetDataPlayerBar::~WidgetDataPlayerBar()
{
    delete DataExportManager::me;
    if (me == this)
        me = nullptr;
}

// ---------------------------------------------------------------- recording

void WidgetDataPlayerBar::handleRecordingClicked(bool recording)
{
    if (recording) {
        if (!recorder_->startRecording()) {
            actionRecording_->setChecked(false);
            ZMessageManager::showMessageBox(tr("The recording cannot start: %1").arg(recorder_->errorString()));
            return;
        }
        if (ZSerialPort* port = serialPort())
            recordingConnection_ = connect(port, &ZSerialPort::dataArrived, recorder_, &RecordingCharger::appendData,
                                           Qt::DirectConnection);
        return;
    }
    disconnect(recordingConnection_);
    recordingConnection_ = QMetaObject::Connection();
    if (recorder_->isRecording() || recorder_->hasUnsavedData())
        finishRecording();
}

void WidgetDataPlayerBar::finishRecordingBeforeExit()
{
    if (!recorder_->isRecording() && !recorder_->hasUnsavedData())
        return;
    zInfo() << "the running recording is saved before the program closes";
    disconnect(recordingConnection_);
    recordingConnection_ = QMetaObject::Connection();
    {
        const QSignalBlocker blocker(actionRecording_);
        actionRecording_->setChecked(false);
    }
    recorder_->setOpensFolderAfterSaving(false);
    finishRecording();
    recorder_->setOpensFolderAfterSaving(true);
}

void WidgetDataPlayerBar::finishRecording()
{
    for (;;) {
        if (recorder_->finishRecording()) {
            if (recorder_->savedFileName().isEmpty())
                ZMessageManager::showMessageBox(
                    tr("Nothing was recorded: no data arrived from the serial port while recording."));
            return;
        }
        zCritical() << "Error occurred while saving the recording file";
        if (!recorder_->hasUnsavedData()) {
            ZMessageManager::showMessageBox(
                tr("The recording could not be saved: %1").arg(recorder_->errorString()));
            return;
        }
        if (ZMessageManager::isUnattended()) {
            keepUnsavedRecording();
            return;
        }
        QMessageBox box(QMessageBox::Critical, tr("Data Recording"),
                        tr("The recording could not be saved as %1:\n%2\n\nIts data is kept: retry once the "
                           "problem is solved, or discard the recording.")
                            .arg(QDir::toNativeSeparators(recorder_->fileName()), recorder_->errorString()),
                        QMessageBox::Retry | QMessageBox::Discard, ZMessageManager::dialogParent(window()));
        box.setDefaultButton(QMessageBox::Retry);
        const int answer = box.exec();
        if (answer == QMessageBox::Retry)
            continue;
        // A close that nobody attends ended the question: not the user's
        // answer.
        if (ZMessageManager::isUnattended()) {
            keepUnsavedRecording();
            return;
        }
        recorder_->discardRecording();
        zWarning() << "the unsaved recording was discarded";
        return;
    }
}

void WidgetDataPlayerBar::keepUnsavedRecording()
{
    const QStringList kept = recorder_->keepScratchFiles();
    zCritical().noquote() << "the recording could not be saved as" << recorder_->fileName() << "("
                          << recorder_->errorString() << "); its index and data are kept in"
                          << kept.join(QStringLiteral(" and "));
}

void WidgetDataPlayerBar::finishExportBeforeExit()
{
    if (!DataExportManager::me || !DataExportManager::me->isExporting())
        return;
    zInfo() << "the running data export is saved before the program closes";
    {
        const QSignalBlocker blocker(actionExport_);
        actionExport_->setChecked(false);
    }
    DataExportManager::me->finishWithoutOpeningFolder();
}

// ---------------------------------------------------------------- replay

void WidgetDataPlayerBar::handleReplayClicked(bool replaying)
{
    ZSerialPort* port = serialPort();
    ProtocolFrameExtraction* extraction = ProtocolFrameExtraction::me;

    if (!replaying) {
        actionReplay_->setChecked(false);
        play_->setChecked(false);
        play_->setEnabled(false);
        replayer_->finishReplay();
        if (port && extraction)
            connect(port, &ZSerialPort::dataArrived, extraction, &ProtocolFrameExtraction::appendNewData,
                    static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
        emit replayStatusChanged(false);
        return;
    }

    const QString protocol = currentProtocolName();
    QString filter;
    if (!protocol.isEmpty())
        filter = QStringLiteral("Current Protocol(*%1*.dat);;").arg(protocol);
    filter += QStringLiteral("All Protocols(*.dat)");
    const QString file = QFileDialog::getOpenFileName(window(), tr("Choose Data file"), ZPathLocal::kRecording, filter);
    if (file.isEmpty()) {
        actionReplay_->setChecked(false);
        return;
    }
    if (!replayer_->startReplay(file)) {
        actionReplay_->setChecked(false);
        ZMessageManager::showMessageBox(
            tr("%1 cannot be replayed:\n%2").arg(QDir::toNativeSeparators(file), replayer_->errorString()));
        return;
    }

    const qint64 durationMs = replayer_->header().durationMs;
    timeFormat_ = timeFormatFor(durationMs);
    currentTime_->setText(formatTime(0, timeFormat_));
    totalTime_->setText(formatTime(durationMs, timeFormat_));

    slider_->clearTags();
    slider_->setRange(0, toSliderValue(durationMs));
    const QList<ReplayCharger::Tag> tags = replayer_->tags();
    for (const ReplayCharger::Tag& tag : tags)
        slider_->addTag(toSliderValue(tag.ms), tag.text);

    slider_->setValue(0);
    play_->setEnabled(true);
    play_->setChecked(true);

    if (port && extraction)
        disconnect(port, &ZSerialPort::dataArrived, extraction, &ProtocolFrameExtraction::appendNewData);
    emit replayStatusChanged(true);
}

void WidgetDataPlayerBar::quitReplayMode()
{
    if (actionReplay_->isChecked())
        handleReplayClicked(false);
}

void WidgetDataPlayerBar::handleReplayFinished()
{
    play_->setChecked(false);
    slider_->setValue(0);
    emit slider_->sliderReleased();
}

void WidgetDataPlayerBar::updateSlide(qlonglong ms)
{
    if (!slider_->isSliderDown())
        slider_->setValue(toSliderValue(ms));
}

// ---------------------------------------------------------------- time labels

QString WidgetDataPlayerBar::timeFormatFor(qint64 totalMs)
{
    if (totalMs >= kHourMs)
        return QStringLiteral("hh:mm:ss:zzz");
    if (totalMs >= 60 * 1000)
        return QStringLiteral("mm:ss:zzz");
    return QStringLiteral("ss:zzz");
}

QString WidgetDataPlayerBar::formatTime(qint64 ms, const QString& format)
{
    ms = qMax<qint64>(0, ms);
    if (ms < kDayMs)
        return QTime::fromMSecsSinceStartOfDay(int(ms)).toString(format);
    // A day or more: the hours go on counting past 23.
    return QStringLiteral("%1:%2")
        .arg(ms / kHourMs, 2, 10, QLatin1Char('0'))
        .arg(QTime::fromMSecsSinceStartOfDay(int(ms % kHourMs)).toString(QStringLiteral("mm:ss:zzz")));
}
