#pragma once

#include "common/widgets/textviewcopy.h"

#include <QBasicTimer>
#include <QDateTime>
#include <QPlainTextEdit>

class QMenu;

// A read-only text view for long-running streams. Every appended line is also
// written to a copy in the temporary folder (TextViewCopy), so the view can be
// emptied at any time (by the memory manager or by clear()) while the text
// since the last save can still be saved: all of it while there is room, the
// latest lines when the folder runs low on room. Registers itself with
// PlainTextEditWithFileManager.
class PlainTextEditWithFile : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextEditWithFile(QWidget* parent = nullptr);
    ~PlainTextEditWithFile() override;

    // Appends text as a new paragraph and writes it with "\n" to the file.
    // A line separator (U+2028) breaks a line inside a paragraph, which
    // costs the view less than a paragraph of its own; the file gets "\n"
    // for it, as toPlainText() does.
    void appendPlainText(const QString& text);
    // Appends text as a line of its own at the next refresh (within
    // kRefreshMs), together with every other line queued by then: one edit
    // and one repaint of the view for a burst of lines, which is what a
    // stream of many small pieces needs. The file gets the lines then too.
    void queuePlainText(const QString& text);
    // Appends the queued lines now.
    void flushQueued();
    int queuedLines() const { return queuedLines_; }
    // The same with the text taken as rich text for the view.
    void appendHtml(const QString& html);
    // Empties the view; the file keeps everything written so far (queued
    // lines included).
    void clear();
    // Estimated memory of the view in MB: 5.6 bytes per character shown.
    double memory() const;
    qint64 total() const { return total_; }

    // The view's context menu: the standard entries plus "Save to File" with
    // the copy's size (and, when it lost lines, from when it holds them) and
    // "Clear". The caller owns the menu.
    QMenu* createFileContextMenu();
    // The text of the menu's "Save to File" entry.
    QString saveEntryText();
    // Copies the file to the history-data folder (then empties the file) and
    // opens that folder; the copy's path, or empty when nothing was copied.
    QString saveToFile();
    // Empties the view and the file.
    void clearWithFile();

    // The clock whose time names the saves: the system's, unless a test
    // sets another (null: the system's again). Returns the one before.
    using Clock = QDateTime (*)();
    static Clock setSaveClock(Clock clock);
    // Where the views keep their copies: the temporary folder.
    static QString copyFolder();

    // The file of the copy written now.
    QString temporaryFileName() const { return copy_.currentFileName(); }
    const TextViewCopy& copy() const { return copy_; }
    // Size of the copy in MB, once pending writes and queued lines are in
    // its file.
    double fileSizeMB();

    // A tenth of a second, which a reader takes as at once: a stream of a
    // thousand small pieces a second costs the view ten edits and repaints
    // a second.
    static constexpr int kRefreshMs = 100;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A view that shows the end of its text goes on showing it when it is
    // made smaller or larger, so that it keeps following new lines.
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Writes a paragraph of the view to the file.
    void writeToFile(const QString& text);
    // Forgets the queued lines.
    void dropQueued();
    // Has the manager empty the views when they have grown past its budget.
    void keepWithinBudget();

    TextViewCopy copy_;
    qint64 total_ = 0;
    // Lines waiting for the refresh, joined by '\n'.
    QString queued_;
    int queuedLines_ = 0;
    int queuedCharacters_ = 0;
    QBasicTimer refreshTimer_;
};
