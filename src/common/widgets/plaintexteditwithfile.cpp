#include "common/widgets/plaintexteditwithfile.h"

#include "common/widgets/plaintexteditwithfilemanager.h"
#include "common/widgets/zfont.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimerEvent>

PlainTextEditWithFile::PlainTextEditWithFile(QWidget* parent)
    : QPlainTextEdit(parent)
    , copy_(copyFolder())
{
    // Streams carry Latin text and hex digits for the most part: no shaping
    // where the script does not need it, as shaping took most of the time of
    // laying out a line.
    QFont font = monospaceFont();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    setFont(font);
    setReadOnly(true);
    zDebug().noquote() << "isUndoRedoEnabled :" << (document()->isUndoRedoEnabled() ? "true" : "false");
    document()->setUndoRedoEnabled(false);
    if (!copy_.hasFile())
        zCritical().noquote() << "temporary file create failed";
    copy_.ownerName = [this] { return window()->windowTitle(); };
    if (PlainTextEditWithFileManager::me)
        PlainTextEditWithFileManager::me->addPlainTextEdit(this);
}

void PlainTextEditWithFile::resizeEvent(QResizeEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QPlainTextEdit::resizeEvent(event);
    if (atEnd)
        bar->setValue(bar->maximum());
}

PlainTextEditWithFile::~PlainTextEditWithFile()
{
    if (PlainTextEditWithFileManager::me)
        PlainTextEditWithFileManager::me->removePlainText(this);
}

void PlainTextEditWithFile::appendPlainText(const QString& text)
{
    flushQueued();
    QPlainTextEdit::appendPlainText(text);
    writeToFile(text);
    total_ += text.size();
    keepWithinBudget();
}

void PlainTextEditWithFile::keepWithinBudget()
{
    // A fast stream passes the budget long before the manager's next look:
    // the views are weighed each time one grows, so they never hold much
    // more than the budget.
    if (PlainTextEditWithFileManager::me)
        PlainTextEditWithFileManager::me->checkMemory();
}

void PlainTextEditWithFile::writeToFile(const QString& text)
{
    // The file holds what toPlainText() gives: a line break inside a
    // paragraph as a new line.
    QByteArray lines = text.toUtf8();
    if (text.contains(QChar::LineSeparator))
        lines.replace(QByteArrayLiteral("\xE2\x80\xA8"), QByteArrayLiteral("\n"));
    lines += '\n';
    copy_.append(lines);
}

void PlainTextEditWithFile::queuePlainText(const QString& text)
{
    if (queuedLines_ > 0)
        queued_ += QLatin1Char('\n');
    queued_ += text;
    ++queuedLines_;
    queuedCharacters_ += text.size();
    if (!refreshTimer_.isActive())
        refreshTimer_.start(kRefreshMs, this);
}

void PlainTextEditWithFile::flushQueued()
{
    refreshTimer_.stop();
    if (queuedLines_ == 0)
        return;
    // Joined by new lines, the lines become paragraphs of their own in one
    // edit, and the file gets what one append per line would give it. The
    // view follows the end when it showed the end before, as
    // appendPlainText() does; the scroll bar tells that without laying out
    // the last paragraph again.
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    QTextCursor cursor(document());
    // Placed within the edit, the cursor lays nothing out to find its place.
    cursor.beginEditBlock();
    cursor.setPosition(document()->characterCount() - 1);
    if (!document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(queued_);
    cursor.endEditBlock();
    if (atEnd)
        bar->setValue(bar->maximum());
    writeToFile(queued_);
    total_ += queuedCharacters_;
    dropQueued();
    keepWithinBudget();
}

void PlainTextEditWithFile::dropQueued()
{
    refreshTimer_.stop();
    queued_.clear();
    queuedLines_ = 0;
    queuedCharacters_ = 0;
}

void PlainTextEditWithFile::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == refreshTimer_.timerId())
        flushQueued();
    else
        QPlainTextEdit::timerEvent(event);
}

void PlainTextEditWithFile::appendHtml(const QString& html)
{
    flushQueued();
    QPlainTextEdit::appendHtml(html);
    copy_.append(html.toUtf8() + '\n');
    total_ += html.size();
}

void PlainTextEditWithFile::clear()
{
    // Queued lines skip the view, which is emptied anyway.
    if (queuedLines_ > 0)
        writeToFile(queued_);
    dropQueued();
    QPlainTextEdit::clear();
    copy_.flush();
    total_ = 0;
}

double PlainTextEditWithFile::memory() const
{
    return double(total_) / double(1 << 20) * 5.6;
}

double PlainTextEditWithFile::fileSizeMB()
{
    flushQueued();
    copy_.flush();
    return double(copy_.size()) / double(1 << 20);
}

QString PlainTextEditWithFile::saveEntryText()
{
    QString text = tr("Save to File") + QStringLiteral(" %1 MB").arg(fileSizeMB(), 0, 'f', 2);
    const QDateTime from = copy_.heldFrom();
    if (from.isValid()) {
        const bool today = from.date() == QDate::currentDate();
        text += QLatin1Char(' ')
            + tr("(only the lines from %1 on)")
                  .arg(from.toString(today ? QStringLiteral("hh:mm:ss") : QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    return text;
}

QMenu* PlainTextEditWithFile::createFileContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    QAction* save = menu->addAction(saveEntryText());
    connect(save, &QAction::triggered, this, &PlainTextEditWithFile::saveToFile);
    QAction* clearAction = menu->addAction(tr("Clear"));
    connect(clearAction, &QAction::triggered, this, &PlainTextEditWithFile::clearWithFile);
    return menu;
}

void PlainTextEditWithFile::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createFileContextMenu();
    menu->exec(event->globalPos());
    delete menu;
}

namespace {
QDateTime systemTime()
{
    return QDateTime::currentDateTime();
}

PlainTextEditWithFile::Clock& saveClock()
{
    static PlainTextEditWithFile::Clock clock = systemTime;
    return clock;
}
} // namespace

PlainTextEditWithFile::Clock PlainTextEditWithFile::setSaveClock(Clock clock)
{
    const Clock previous = saveClock();
    saveClock() = clock ? clock : systemTime;
    return previous;
}

QString PlainTextEditWithFile::saveToFile()
{
    flushQueued();
    const QDateTime from = copy_.heldFrom();
    // Two saves within one millisecond (two views, or one saved twice) get
    // names of their own instead of failing on the name taken.
    const QString stem =
        ZPathLocal::kHistoryData + saveClock()().toString(QStringLiteral("/yyyy_MM_dd-hh_mm_ss_zzz"));
    QString target = stem + QStringLiteral(".txt");
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QStringLiteral("_%1.txt").arg(n);
    // Without a copy the text stays in the file for the next try.
    QString error;
    if (!copy_.saveTo(target, &error)) {
        zCritical().noquote() << "save file failed, please retry:" << target << error;
        return QString();
    }
    if (from.isValid())
        zInfo().noquote() << "saved" << target << "holds the lines from" << from.toString(Qt::ISODateWithMs)
                          << "on: the earlier ones gave way to low disk space or to the bound of the copy";
    openPath(ZPathLocal::kHistoryData);
    return target;
}

void PlainTextEditWithFile::clearWithFile()
{
    clear();
    copy_.clear();
}

QString PlainTextEditWithFile::copyFolder()
{
    return ZPathLocal::kTemp.isEmpty() ? QDir::tempPath() : ZPathLocal::kTemp;
}
