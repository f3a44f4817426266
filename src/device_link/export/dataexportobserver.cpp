/*
 * Feeds one decoder's frames into the running export: switching on obtains a sheet, updateExport
 * adds a row per call, and switching off ends the rows. One mutex covers both, so a switch waits
 * for a row being written.
 */
#include "device_link/export/dataexportobserver.h"

#include "common/zlog.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/protocol/protocolbase.h"

#include <QMutexLocker>

DataExportObserver::DataExportObserver(ProtocolBase* protocol)
    : protocol_(protocol)
{
    DataExportManager::instance()->addObserver(this);
}

DataExportObserver::~DataExportObserver()
{
    if (DataExportManager::me)
        DataExportManager::me->removeObserver(this);
}

bool DataExportObserver::isExportActive() const
{
    QMutexLocker locker(&mutex_);
    return isActive_;
}

void DataExportObserver::handleStatusChanged(bool on)
{
    QMutexLocker locker(&mutex_);
    DataExportManager* manager = DataExportManager::me;
    if (on) {
        if (isActive_ || !manager || !protocol_ || !protocol_->isUsingForRead())
            return;
        sheetName_ = manager->addSheet(protocol_->name_, protocol_->exportHeaders_);
        if (sheetName_.isEmpty())
            return;
        row_ = 1;
        hasRows_ = false;
        isActive_ = true;
        return;
    }
    isActive_ = false;
    if (!hasRows_ && !sheetName_.isEmpty() && manager)
        manager->deleteSheet(sheetName_);
    sheetName_.clear();
}

void DataExportObserver::updateExport()
{
    // Held through handleExportValues too, so an implementation that calls isExportActive would
    // deadlock: the mutex is not recursive.
    QMutexLocker locker(&mutex_);
    DataExportManager* manager = DataExportManager::me;
    if (!isActive_ || !manager)
        return;
    hasRows_ = true;
    // Row 1 holds the titles. With a limit of 3, two frames fill rows 2 and 3; the third finds
    // row_ at 3 and goes to row 2 of a new sheet.
    if (row_ >= manager->rowLimit()) {
        const QString next = manager->addSheet(protocol_->name_, protocol_->exportHeaders_);
        zWarning().noquote() << "export sheet" << sheetName_ << "is full with" << row_ << "rows, the rows go on in"
                             << (next.isEmpty() ? QStringLiteral("no sheet") : next);
        if (next.isEmpty()) {
            // This frame's row is dropped, and later calls return early until the export is
            // switched on again.
            isActive_ = false;
            return;
        }
        sheetName_ = next;
        row_ = 1;
    }
    ++row_;
    manager->writeRow(sheetName_, handleExportValues());
}
