#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

// Answers the next modal dialog of type Dialog that opens while the test
// waits in the dialog's own event loop. The answer function acts on the
// dialog (fills it in, clicks a button); seen() tells whether it came.
// Usage: DialogAnswerer<QMessageBox> answer([](QMessageBox* b) { ... });
template <typename Dialog>
class DialogAnswerer
{
public:
    explicit DialogAnswerer(std::function<void(Dialog*)> answer)
        : answer_(std::move(answer))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer_.stop();
            ++seen_;
            title_ = dialog->windowTitle();
            answer_(dialog);
        });
        timer_.start();
    }

    int seen() const { return seen_; }
    QString title() const { return title_; }

private:
    std::function<void(Dialog*)> answer_;
    QTimer timer_;
    int seen_ = 0;
    QString title_;
};

// Picks path in the next file dialog (an empty path cancels it) and keeps
// what the dialog offered: the folder it opened in and its filters.
struct FileDialogAnswer
{
    explicit FileDialogAnswer(const QString& path)
        : answerer([this, path](QFileDialog* dialog) {
            directory = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        })
    {
    }
    QString directory;
    QStringList filters;
    DialogAnswerer<QFileDialog> answerer;
};
