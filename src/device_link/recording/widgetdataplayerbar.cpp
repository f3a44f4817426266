#include "device_link/recording/widgetdataplayerbar.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zalgo.h"
#include "common/zdisplaydrops.h"
#include "common/ziconsmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "common/zthreadmanager.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/exportjournal.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/recording/recordingcharger.h"
#include "device_link/recording/replaycharger.h"
#include "device_link/recording/replaytag.h"
#include "device_link/recording/sliderwithtag.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"
#include "device_link/serial/zserialport.h"
#include "device_link/serial/zuiserialportassistant.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <limits>

WidgetDataPlayerBar* WidgetDataPlayerBar::me = nullptr;
const QString WidgetDataPlayerBar::kReplaySpeedKey = QStringLiteral("ReplaySpeed");

namespace {

ZSerialPort* serialPort()
{
    return ZUiSerialPortAssistant::me ? ZUiSerialPortAssistant::me->serialPortHandle() : nullptr;
}

// A count or a time in ms as an int (the slider's, the texts' count).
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
    connect(actionExport_, &QAction::toggled, this, &WidgetDataPlayerBar::handleExportClicked);
    // A failed write ends the export as the user's switch does.
    DataExportManager::instance()->setStopHook([this] { actionExport_->setChecked(false); });
    connect(recorder_, &RecordingCharger::recordingStopped, this, &WidgetDataPlayerBar::handleRecordingStopped,
            Qt::QueuedConnection);
    connect(replayer_, &ReplayCharger::replayFinished, this, [this] { actionExport_->setChecked(false); });
    connect(actionRecording_, &QAction::toggled, this, [this](bool checked) { actionReplay_->setEnabled(!checked); });
    connect(actionRecording_, &QAction::triggered, this, &WidgetDataPlayerBar::handleRecordingClicked);
    connect(actionReplay_, &QAction::toggled, this, [this](bool checked) { actionRecording_->setEnabled(!checked); });
    connect(actionReplay_, &QAction::triggered, this, &WidgetDataPlayerBar::handleReplayClicked);

    // What an earlier process left unsaved is saved once the program runs.
    QTimer::singleShot(0, this, &WidgetDataPlayerBar::recoverUnsavedRuns);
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
        finishRecording(recordingStopText());
}

QString WidgetDataPlayerBar::recordingStopText() const
{
    if (!recorder_->hasStopped())
        return QString();
    const int chunks = toSliderValue(recorder_->header().frameCount);
    return tr("The recording stopped at %1: %2. The %n chunk(s) of data received until then are kept.", nullptr,
              chunks)
        .arg(recorder_->stoppedAt().toString(QStringLiteral("hh:mm:ss")), recorder_->errorString());
}

void WidgetDataPlayerBar::handleRecordingStopped()
{
    if (!recorder_->hasStopped())
        return; // finished meanwhile
    disconnect(recordingConnection_);
    recordingConnection_ = QMetaObject::Connection();
    actionRecording_->setChecked(false);
    finishRecording(recordingStopText());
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
    finishRecording(recordingStopText());
    recorder_->setOpensFolderAfterSaving(true);
}

namespace {

// Asks what to do with data that could not be saved: Retry, Ignore (keep
// it for the next start, also the answer of Escape and of closing the box)
// or Discard.
int askAboutUnsavedData(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Discard,
                    parent);
    box.button(QMessageBox::Ignore)->setText(WidgetDataPlayerBar::tr("Keep for the Next Start"));
    box.setDefaultButton(QMessageBox::Retry);
    box.setEscapeButton(QMessageBox::Ignore);
    const int answer = box.exec();
    // A close that nobody attends ended the question: not the user's answer.
    if (ZMessageManager::isUnattended() || (answer != QMessageBox::Retry && answer != QMessageBox::Discard))
        return QMessageBox::Ignore;
    return answer;
}

QString joined(const QString& first, const QString& second)
{
    return first.isEmpty() ? second : first + QStringLiteral("\n\n") + second;
}

} // namespace

void WidgetDataPlayerBar::finishRecording(const QString& stopped)
{
    for (;;) {
        if (recorder_->finishRecording()) {
            if (recorder_->savedFileName().isEmpty())
                ZMessageManager::showMessageBox(joined(
                    stopped, tr("Nothing was recorded: no data arrived from the serial port while recording.")));
            else if (!stopped.isEmpty())
                ZMessageManager::showMessageBox(
                    joined(stopped, tr("They are saved in %1.")
                                        .arg(QDir::toNativeSeparators(recorder_->savedFileName()))));
            return;
        }
        zCritical() << "Error occurred while saving the recording file";
        if (ZMessageManager::isUnattended()) {
            // The program may go on (an ended session can be cancelled): the
            // data waits here for the close, and for the next start when the
            // program goes without saving it.
            keepUnsavedRecording(false);
            return;
        }
        const int answer = askAboutUnsavedData(
            ZMessageManager::dialogParent(window()), tr("Data Recording"),
            joined(stopped, tr("The recording could not be saved as %1:\n%2\n\nIts data is kept: retry once the "
                               "problem is solved (free some space), keep it to be saved at the next start, or "
                               "discard the recording.")
                                .arg(QDir::toNativeSeparators(recorder_->fileName()), recorder_->errorString())));
        if (answer == QMessageBox::Retry)
            continue;
        if (answer == QMessageBox::Discard) {
            recorder_->discardRecording();
            zWarning() << "the unsaved recording was discarded";
            return;
        }
        keepUnsavedRecording(true);
        return;
    }
}

void WidgetDataPlayerBar::keepUnsavedRecording(bool leave)
{
    const QString fileName = recorder_->fileName();
    const QString error = recorder_->errorString();
    const QString folder = leave ? recorder_->keepUnsavedRecording() : recorder_->runFolder();
    zCritical().noquote() << "the recording could not be saved as" << fileName << "(" << error
                          << "); its data is kept in" << folder << "and saved at the next start";
    ZMessageManager::showMessageBox(tr("The recording could not be saved as %1 (%2). Its data is kept in %3 and "
                                       "saved at the next start.")
                                        .arg(QDir::toNativeSeparators(fileName), error,
                                             QDir::toNativeSeparators(folder)));
}

// ---------------------------------------------------------------- export

void WidgetDataPlayerBar::handleExportClicked(bool exporting)
{
    DataExportManager* manager = DataExportManager::instance();
    if (exporting) {
        manager->handleStatusChanged(true);
        if (!manager->isExporting()) {
            const QSignalBlocker blocker(actionExport_);
            actionExport_->setChecked(false);
        }
        return;
    }
    finishExport(true);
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
    finishExport(false);
}

void WidgetDataPlayerBar::finishExport(bool openFolder)
{
    DataExportManager* manager = DataExportManager::instance();
    const QString stopped = manager->stopMessage();
    for (;;) {
        if (manager->finish(openFolder)) {
            if (!stopped.isEmpty())
                ZMessageManager::showMessageBox(
                    joined(stopped, tr("They are saved in %1.")
                                        .arg(QDir::toNativeSeparators(manager->lastSavedFileName()))));
            return;
        }
        if (ZMessageManager::isUnattended()) {
            manager->keepUnsaved();
            return;
        }
        const int answer = askAboutUnsavedData(
            ZMessageManager::dialogParent(window()), tr("Export Data(Excel)"),
            joined(stopped, tr("The exported data could not be saved as %1:\n%2\n\nIts rows are kept: retry once "
                               "the problem is solved (free some space), keep them to be saved at the next start, "
                               "or discard them.")
                                .arg(QDir::toNativeSeparators(manager->fileName()), manager->errorString())));
        if (answer == QMessageBox::Retry)
            continue;
        if (answer == QMessageBox::Discard) {
            manager->discardUnsaved();
            return;
        }
        manager->keepUnsaved();
        return;
    }
}

// ---------------------------------------------------------------- unsaved runs

void WidgetDataPlayerBar::recoverUnsavedRuns()
{
    const QStringList told = UnsavedRunRecovery::recoverAll();
    if (!told.isEmpty())
        ZMessageManager::showMessageBox(told.join(QStringLiteral("\n\n")));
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
    displayDropsAtStart_ = ZDisplayDrops::total();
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
    const qint64 dropped = ZDisplayDrops::total() - displayDropsAtStart_;
    displayDropsAtStart_ = ZDisplayDrops::total();
    if (dropped > 0)
        ZMessageManager::showMessageBox(
            tr("The frame windows could not show %n frame(s) of this replay: at this speed the frames came faster "
               "than the windows can show them. Every frame was still decoded, and an export that was on holds them "
               "all. Replay at a lower speed to see every frame in the windows.",
               nullptr, toSliderValue(dropped)));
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
