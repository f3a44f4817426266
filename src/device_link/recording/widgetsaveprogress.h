#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMessageBox;
class QProgressBar;
class QThreadPool;
class SaveJob;

// Saves finished recordings and exports, and what an earlier process left
// unsaved, one after another in a worker thread of its own, so that the
// window answers meanwhile, and shows what is being saved and how far along
// (the main window shows it in its status bar while it is busy).
//
// A save that fails asks what to do with its data: Retry, Keep for the Next
// Start or Discard. One question at a time, in the order the saves failed,
// and without a nested event loop: a question never hides another one, the
// other saves go on while it waits, and a Retry that fails again asks after
// the questions that were waiting already.
class WidgetSaveProgress : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetSaveProgress(QWidget* parent = nullptr);
    // Waits for the save that runs; what is still to be saved stays for the
    // next start.
    ~WidgetSaveProgress() override;

    // Queues the job's save. A job handed over while nobody attends
    // (ZMessageManager::isUnattended) is kept without a question when its
    // save fails.
    void add(std::unique_ptr<SaveJob> job);
    // A save waits or runs, or a question waits for its answer.
    bool isBusy() const { return !entries_.empty(); }
    // The program closes once every save is done: the text says so.
    void setClosing(bool closing);
    // Nobody is there to answer (the program is asked to end): the open
    // question and those to come take the answer that loses nothing, keep.
    void answerUnattended();

    // What is shown: the text, and how far the current save is in percent
    // (-1 while that is not known).
    QString text() const;
    int percent() const;
    // The question that is open, if any.
    QMessageBox* question() const;

signals:
    void busyChanged(bool busy);

private:
    struct Entry;

    void start(Entry* entry);
    void handleSaveEnded(Entry* entry, bool saved);
    void askNext();
    void handleAnswer(int answer);
    std::unique_ptr<SaveJob> release(Entry* entry);
    bool keepsWithoutAsking(const Entry* entry) const;
    void tell(bool unattended, const std::function<void()>& report);
    void updateView();

    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QThreadPool* pool_ = nullptr;
    std::vector<std::unique_ptr<Entry>> entries_; // in the order they came
    std::deque<Entry*> waiting_;                  // failed, their question to come
    Entry* asked_ = nullptr;
    QPointer<QMessageBox> question_;
    bool closing_ = false;
    bool unattended_ = false;
    bool busy_ = false;
    std::atomic<bool> updatePosted_{false};
    std::atomic<bool> cancelled_{false};
};
