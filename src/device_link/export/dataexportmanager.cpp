#include "device_link/export/dataexportmanager.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/export/xlsxdocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>

DataExportManager* DataExportManager::me = nullptr;

namespace {

// fileName itself, or, when a file of that name exists already (two exports
// started within one second), the first free "<name>_<n>.xlsx".
QString freeFileName(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(info.suffix());
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

DataExportManager* DataExportManager::instance()
{
    if (!me)
        me = new DataExportManager;
    return me;
}

DataExportManager::~DataExportManager()
{
    finish(false);
    if (me == this)
        me = nullptr;
}

void DataExportManager::setRowLimit(int rows)
{
    rowLimit_ = qBound(2, rows, XlsxDocument::kMaxRows);
}

bool DataExportManager::isExporting() const
{
    QMutexLocker locker(&documentMutex_);
    return document_ != nullptr;
}

QString DataExportManager::fileName() const
{
    QMutexLocker locker(&documentMutex_);
    return fileName_;
}

QString DataExportManager::lastSavedFileName() const
{
    QMutexLocker locker(&documentMutex_);
    return lastSavedFileName_;
}

void DataExportManager::handleStatusChanged(bool on)
{
    if (on)
        start();
    else
        finish(true);
}

void DataExportManager::start()
{
    {
        QMutexLocker locker(&documentMutex_);
        if (document_) {
            zWarning() << "data export is running already, the start is ignored";
            return;
        }
        fileName_ = QStringLiteral("%1/%2_%3.xlsx")
                        .arg(ZPathLocal::kExportData, currentProtocolName(),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
        auto* document = new XlsxDocument;
        if (!document->isValid()) {
            const QString error = document->errorString();
            delete document;
            locker.unlock();
            zCritical().noquote() << fileName_ << "export start failed:" << error;
            ZMessageManager::showMessageBox(
                QCoreApplication::translate("DataExportManager", "The data export could not start: %1").arg(error));
            return;
        }
        document_ = document;
    }
    for (DataExportObserver* observer : observers())
        observer->handleStatusChanged(true);
}

void DataExportManager::finish(bool openFolder)
{
    {
        QMutexLocker locker(&documentMutex_);
        if (!document_)
            return; // no export to finish
    }
    // The observers stop first, so that no row reaches a workbook being saved.
    for (DataExportObserver* observer : observers())
        observer->handleStatusChanged(false);

    QMutexLocker locker(&documentMutex_);
    const QString target = freeFileName(fileName_);
    const bool saved = document_->saveAs(target);
    const QString error = ZPathLocal::writeFailure(target, document_->errorString());
    const QString staging = document_->stagingFileName();
    delete document_;
    document_ = nullptr;
    const bool kept = !saved && QFileInfo::exists(staging);
    lastSavedFileName_ = saved ? target : (kept ? staging : QString());
    const QString fileName = fileName_;
    locker.unlock();

    if (saved) {
        zInfo().noquote() << "data export saved to" << target;
        if (openFolder)
            openPath(ZPathLocal::kExportData);
        return;
    }
    zCritical().noquote() << fileName + " save failed";
    if (kept) {
        zCritical().noquote() << "reason:" << error << "- the exported rows are kept in" << staging;
        ZMessageManager::showMessageBox(
            QCoreApplication::translate("DataExportManager",
                                        "Saving the exported data to %1 failed: %2\nThe exported rows are kept in %3")
                .arg(fileName, error, staging));
    } else {
        zCritical().noquote() << "reason:" << error << "- the exported rows are lost";
        ZMessageManager::showMessageBox(
            QCoreApplication::translate("DataExportManager",
                                        "Saving the exported data to %1 failed: %2\nThe exported rows are lost.")
                .arg(fileName, error));
    }
}

void DataExportManager::addObserver(DataExportObserver* observer)
{
    QMutexLocker locker(&observersMutex_);
    observers_.push_back(observer);
}

void DataExportManager::removeObserver(DataExportObserver* observer)
{
    QMutexLocker locker(&observersMutex_);
    observers_.remove(observer);
}

QList<DataExportObserver*> DataExportManager::observers() const
{
    QMutexLocker locker(&observersMutex_);
    return QList<DataExportObserver*>(observers_.begin(), observers_.end());
}

QString DataExportManager::addSheet(const QString& name, const QStringList& headers)
{
    QMutexLocker locker(&documentMutex_);
    if (!document_)
        return QString();
    const QString sheet = document_->addSheet(name);
    if (sheet.isEmpty())
        return sheet;
    for (int i = 0; i < headers.size(); ++i)
        document_->write(1, i + 1, headers.at(i));
    return sheet;
}

void DataExportManager::deleteSheet(const QString& sheet)
{
    QMutexLocker locker(&documentMutex_);
    if (document_)
        document_->deleteSheet(sheet);
}

void DataExportManager::writeRow(const QString& sheet, int row, const QList<QVariant>& values)
{
    QMutexLocker locker(&documentMutex_);
    if (!document_ || !document_->selectSheet(sheet))
        return;
    for (int i = 0; i < values.size(); ++i)
        document_->write(row, i + 1, values.at(i));
}
