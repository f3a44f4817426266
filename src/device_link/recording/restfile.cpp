#include "device_link/recording/restfile.h"

#include "device_link/recording/journalfile.h"
#include "device_link/recording/newfile.h"
#include "device_link/recording/unsavedrun.h"

#include <QDir>
#include <QFileInfo>


RestFile::RestFile(const UnsavedRun& run)
{
    file_.setFileName(run.filePath(QLatin1String(UnsavedRun::kRestStagingName)));
}

RestFile::~RestFile()
{
    if (file_.isOpen()) {
        file_.close();
        QFile::remove(file_.fileName());
    }
}

bool RestFile::add(JournalFile& journal, qint64 offset, qint64 bytes, QString* error)
{
    if (bytes <= 0)
        return true;
    // Made new: a file an earlier save left under the name may be linked
    // to a saved one, which must stay as it is.
    if (!file_.isOpen()) {
        if (!NewFile::makeAnew(&file_, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = JournalFile::fileWriteFailureText(file_.fileName(), file_.errorString(), file_.error());
            return false;
        }
        made_ = true;
    }
    for (qint64 from = offset; from < offset + bytes; from += JournalFile::kCopyBlockSize) {
        const qint64 wanted = qMin(JournalFile::kCopyBlockSize, offset + bytes - from);
        const QByteArray block = journal.read(from, wanted);
        if (block.size() != wanted) {
            *error = JournalFile::readFailureText(journal.fileName(), tr("it ended early"));
            return false;
        }
        if (!JournalFile::writeWhole(file_, block)) {
            *error = JournalFile::fileWriteFailureText(file_.fileName(), file_.errorString(), file_.error());
            return false;
        }
    }
    size_ += bytes;
    return true;
}

bool RestFile::finish(QString* error)
{
    if (!file_.isOpen())
        return true;
    if (!JournalFile::sync(file_)) {
        *error = JournalFile::fileWriteFailureText(file_.fileName(), file_.errorString(), file_.error());
        file_.close();
        QFile::remove(file_.fileName());
        return false;
    }
    file_.close();
    return true;
}

void RestFile::discard()
{
    if (file_.isOpen())
        file_.close();
    if (made_)
        QFile::remove(file_.fileName());
    size_ = 0;
    made_ = false;
}

QString RestFile::nameBeside(const QString& savedFile)
{
    const QFileInfo info(savedFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_unreadable.bin");
}

QString RestFile::note(UnsavedRun::Kind kind, qint64 bytes, const QString& file)
{
    const int n = JournalFile::pluralOf(bytes);
    return (kind == UnsavedRun::Kind::Recording
                ? tr("%1 byte(s) of it could not be read as chunks and are kept in %2.", nullptr, n)
                : tr("%1 byte(s) of it could not be read as rows and are kept in %2.", nullptr, n))
        .arg(JournalFile::countText(bytes), QDir::toNativeSeparators(file));
}
