#include "device_link/recording/widgetsaveprogress.h"

#include "common/widgets/zelidedlabel.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "device_link/recording/savejob.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

struct WidgetSaveProgress::Entry
{
    std::unique_ptr<SaveJob> job;
    bool running = false; // waits for its turn or saves
    bool unattended = false;
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // Set by the worker as its save succeeded, before the GUI thread hears.
    std::atomic<bool> savedByWorker{false};
};

WidgetSaveProgress::WidgetSaveProgress(QWidget* parent)
    : QWidget(parent)
    , label_(new ZElidedLabel(QString(), this))
    , bar_(new QProgressBar(this))
    , pool_(new QThreadPool(this))
{
    // One save at a time: two saves never race for one file name, and the
    // disk is not shared between them.
    // A long file name is shortened, whole in the tool tip: it never widens
    // the window that shows the saves.
    label_->setTextFormat(Qt::PlainText);
    pool_->setMaxThreadCount(1);
    pool_->setExpiryTimeout(-1);
    bar_->setFormat(QStringLiteral("%p%"));
    bar_->setMaximumWidth(200);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    updateView();
}

WidgetSaveProgress::~WidgetSaveProgress()
{
    // Only when the program ends without its close, which waits for them:
    // the save that runs ends, those that wait do not begin.
    cancelled_ = true;
    pool_->waitForDone();
    // A save that ended meanwhile has not been heard of here yet.
    const auto unsaved = std::count_if(entries_.begin(), entries_.end(),
                                       [](const std::unique_ptr<Entry>& entry) { return !entry->savedByWorker.load(); });
    if (unsaved > 0)
        zWarning() << unsaved << "recordings or exports were not saved; they stay for the next start";
}

void WidgetSaveProgress::add(std::unique_ptr<SaveJob> job)
{
    auto entry = std::make_unique<Entry>();
    Entry* added = entry.get();
    added->job = std::move(job);
    added->unattended = ZMessageManager::isUnattended();
    entries_.push_back(std::move(entry));
    start(added);
}

void WidgetSaveProgress::start(Entry* entry)
{
    entry->running = true;
    entry->done = 0;
    entry->total = 0;
    entry->savedByWorker = false;
    zInfo().noquote() << "saving" << entry->job->description();
    // Called in the worker thread: the view follows at most once per pass
    // of the event loop.
    const auto progress = [this, entry](qint64 done, qint64 total) {
        entry->done = done;
        entry->total = total;
        if (!updatePosted_.exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    updatePosted_ = false;
                    updateView();
                },
                Qt::QueuedConnection);
    };
    SaveJob* job = entry->job.get();
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, entry, watcher] {
        const bool saved = !watcher->isCanceled() && watcher->result();
        watcher->deleteLater();
        handleSaveEnded(entry, saved);
    });
    const std::atomic<bool>* cancelled = &cancelled_;
    std::atomic<bool>* savedByWorker = &entry->savedByWorker;
    watcher->setFuture(QtConcurrent::run(pool_, [job, progress, cancelled, savedByWorker] {
        const bool saved = !*cancelled && job->save(progress);
        savedByWorker->store(saved);
        return saved;
    }));
    updateView();
}

bool WidgetSaveProgress::keepsWithoutAsking(const Entry* entry) const
{
    return entry->unattended || unattended_ || ZMessageManager::isUnattended();
}

void WidgetSaveProgress::tell(bool unattended, const std::function<void()>& report)
{
    // A job handed over while nobody attended tells what became of it in
    // the log, as it would have then.
    const bool was = ZMessageManager::isUnattended();
    if (unattended)
        ZMessageManager::setUnattended(true);
    report();
    ZMessageManager::setUnattended(was);
}

void WidgetSaveProgress::handleSaveEnded(Entry* entry, bool saved)
{
    entry->running = false;
    if (saved || keepsWithoutAsking(entry)) {
        const bool unattended = entry->unattended;
        const std::unique_ptr<SaveJob> job = release(entry);
        updateView();
        tell(unattended, [&job, saved] { saved ? job->saved() : job->keep(); });
        return;
    }
    waiting_.push_back(entry);
    askNext();
    updateView();
}

void WidgetSaveProgress::askNext()
{
    if (asked_)
        return;
    while (!waiting_.empty()) {
        Entry* entry = waiting_.front();
        waiting_.pop_front();
        if (keepsWithoutAsking(entry)) {
            const bool unattended = entry->unattended;
            const std::unique_ptr<SaveJob> job = release(entry);
            tell(unattended, [&job] { job->keep(); });
            continue;
        }
        asked_ = entry;
        auto* box = new QMessageBox(QMessageBox::Critical, entry->job->questionTitle(), entry->job->question(),
                                    QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Discard,
                                    ZMessageManager::dialogParent(window()));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->button(QMessageBox::Ignore)
            ->setText(QCoreApplication::translate("WidgetDataPlayerBar", "Keep for the Next Start"));
        box->setDefaultButton(QMessageBox::Retry);
        box->setEscapeButton(QMessageBox::Ignore);
        connect(box, &QMessageBox::finished, this, &WidgetSaveProgress::handleAnswer);
        question_ = box;
        box->open();
        return;
    }
}

void WidgetSaveProgress::handleAnswer(int answer)
{
    Entry* entry = asked_;
    asked_ = nullptr;
    question_ = nullptr;
    if (!entry)
        return;
    // A question that nobody attends was ended by the close: not the user's answer.
    if (keepsWithoutAsking(entry) || (answer != QMessageBox::Retry && answer != QMessageBox::Discard))
        answer = QMessageBox::Ignore;
    if (answer == QMessageBox::Retry) {
        start(entry);
        askNext();
        return;
    }
    const std::unique_ptr<SaveJob> job = release(entry);
    askNext();
    updateView();
    if (answer == QMessageBox::Discard)
        job->discard();
    else
        job->keep();
}

void WidgetSaveProgress::answerUnattended()
{
    unattended_ = true;
    if (question_)
        question_->done(QMessageBox::Ignore);
    askNext();
    updateView();
}

void WidgetSaveProgress::setClosing(bool closing)
{
    closing_ = closing;
    updateView();
}

std::unique_ptr<SaveJob> WidgetSaveProgress::release(Entry* entry)
{
    std::unique_ptr<SaveJob> job;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->get() == entry) {
            job = std::move(entry->job);
            entries_.erase(it);
            break;
        }
    }
    return job;
}

QMessageBox* WidgetSaveProgress::question() const
{
    return question_;
}

QString WidgetSaveProgress::text() const
{
    return label_->text();
}

int WidgetSaveProgress::percent() const
{
    return bar_->maximum() > 0 ? bar_->value() : -1;
}

void WidgetSaveProgress::updateView()
{
    const Entry* current = nullptr;
    int running = 0;
    for (const auto& entry : entries_) {
        if (!entry->running)
            continue;
        ++running;
        // The pool saves them in the order they came: the first one saves.
        if (!current)
            current = entry.get();
    }
    QString text;
    if (current) {
        text = running > 1 ? tr("Saving %1 (and %n more)", nullptr, running - 1).arg(current->job->description())
                           : tr("Saving %1").arg(current->job->description());
    } else if (asked_ || !waiting_.empty()) {
        text = tr("Waiting for the answer what to do with data that could not be saved");
    }
    if (closing_ && !text.isEmpty())
        text = tr("%1. The program closes when this is done.").arg(text);
    label_->setText(text);

    bar_->setVisible(current != nullptr);
    const qint64 total = current ? current->total.load() : 0;
    if (total > 0) {
        bar_->setRange(0, 100);
        bar_->setValue(int(qBound<qint64>(0, current->done.load() * 100 / total, 100)));
    } else {
        bar_->setRange(0, 0); // how far is not known yet
    }

    const bool busy = isBusy();
    if (busy != busy_) {
        busy_ = busy;
        emit busyChanged(busy);
    }
}
